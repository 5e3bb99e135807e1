// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LayerSolo.h"

namespace tabulon {

LayerSolo::Mutes LayerSolo::Toggle(int16_t key, const Mutes& shown) {
    // The boxes are the user's mutes until the first solo; a layer that came during a solo
    // brings its box as its user's mute.
    for (const auto& [layer, muted] : shown)
        if (!Active() || User_.count(layer) == 0) User_[layer] = muted;
    if (IsSoloed(key))
        Soloed_.erase(key);
    else
        Soloed_.insert(key);
    Mutes after;
    for (const auto& [layer, muted] : shown) after[layer] = ShownMuted(layer, muted);
    if (!Active()) User_.clear();
    return after;
}

bool LayerSolo::UserMuted(int16_t key, bool shown) const {
    const auto kept = User_.find(key);
    return kept == User_.end() ? shown : kept->second;
}

bool LayerSolo::ShownMuted(int16_t key, bool shown) const {
    if (User_.count(key) == 0) return shown;
    return Active() ? !IsSoloed(key) : User_.at(key);
}

bool LayerSolo::Forget(int16_t key) {
    if (!Active()) return false;
    Soloed_.erase(key);
    User_.erase(key);
    return !Active();
}

void LayerSolo::End() {
    Soloed_.clear();
    User_.clear();
}

}  // namespace tabulon
