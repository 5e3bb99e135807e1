// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether an allocation beyond an address-space limit fails (and a test can see the error
// it turns into). The sanitizers' allocator stops the program instead, so such tests are
// left out of sanitizer builds.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TABULON_ALLOCATION_CAN_FAIL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TABULON_ALLOCATION_CAN_FAIL 0
#endif
#endif
#ifndef TABULON_ALLOCATION_CAN_FAIL
#define TABULON_ALLOCATION_CAN_FAIL 1
#endif
