// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rhythm's descriptive texts and the identifier words of the last opened document.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

class LoopInfo {
public:
    // Title "Untitled", empty composer and description, the current year as copyright.
    LoopInfo();

    int32_t AppID_1() const { return AppID_1_; }
    void setAppID_1(int32_t v) { AppID_1_ = v; }
    int32_t AppID_2() const { return AppID_2_; }
    void setAppID_2(int32_t v) { AppID_2_ = v; }
    const std::string& Title() const { return Title_; }
    void setTitle(std::string v) { Title_ = std::move(v); }
    const std::string& Author() const { return Author_; }
    void setAuthor(std::string v) { Author_ = std::move(v); }
    const std::string& Copyright() const { return Copyright_; }
    void setCopyright(std::string v) { Copyright_ = std::move(v); }
    const std::string& Description() const { return Description_; }
    void setDescription(std::string v) { Description_ = std::move(v); }

    // Widths of the fixed text fields in a rhythm document.
    static constexpr int kTitleWidth = 100;
    static constexpr int kAuthorWidth = 100;
    static constexpr int kCopyrightWidth = 100;
    static constexpr int kDescriptionWidth = 200;

private:
    int32_t AppID_1_ = 0;
    int32_t AppID_2_ = 0;
    std::string Title_;
    std::string Author_;
    std::string Copyright_;
    std::string Description_;
};

}  // namespace tabulon
