// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Solo over the mutes the user set. While any layer is soloed, the soloed layers alone are
// heard and every mute box shows that; the mutes the user set are kept aside meanwhile and
// come back when the last solo ends. A document stores the user's mutes, never a solo's.
// Layers are named by a key that stays with the layer while others come and go.
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace tabulon {

class LayerSolo {
public:
    using Mutes = std::map<int16_t, bool>;  // key -> muted

    bool Active() const { return !Soloed_.empty(); }
    bool IsSoloed(int16_t key) const { return Soloed_.count(key) != 0; }

    // Solo on or off for key. shown: every layer's mute box as it is now. Returns what every
    // box shows afterwards (the user's mutes once the last solo ends).
    Mutes Toggle(int16_t key, const Mutes& shown);
    // The mute the user set for the layer whose box shows shown.
    bool UserMuted(int16_t key, bool shown) const;
    // What the box of a layer known to the solo shows; shown for a layer it does not know.
    bool ShownMuted(int16_t key, bool shown) const;
    // The layer left: it is no longer soloed nor kept. Returns true when that ended the
    // solo, so that the other boxes go back to the user's mutes (UserMuted still answers
    // until End).
    bool Forget(int16_t key);
    // Ends every solo at once.
    void End();

    bool operator==(const LayerSolo&) const = default;

private:
    std::set<int16_t> Soloed_;
    Mutes User_;
};

}  // namespace tabulon
