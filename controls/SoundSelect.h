// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The instrument chooser: a pop-up menu of the built-in instruments in six families, the
// "Kits" the user has (sampled drum kits in the system's and the user's kit folders, read
// each time the submenu opens), followed by "Import WAV File ..." A choice is reported with the strip that asked for the
// menu; the chooser loads nothing itself.
#pragma once

#include <QWidget>
#include <cstdint>

class QMenu;
class QToolButton;

namespace tabulon {

class SoundSelect : public QWidget {
    Q_OBJECT
public:
    explicit SoundSelect(QWidget* parent = nullptr);

    // Remembers RequestingTrack and pops the menu up for Form1 with its top at PopupTop and
    // its right edge at PopupRight (twips in Form1's coordinates). PopupLeft is not used.
    void PopMenus(int16_t RequestingTrack, QWidget* Form1, float PopupLeft, float PopupTop, float PopupRight);

    int16_t RequestingTrack() const { return RequestingTrack_; }
    // The menu "&BuiltIn": one submenu per family, a separator, "Import WAV File ...", a
    // separator and "Shape...".
    QMenu* BuiltInMenu() const { return mnuBuiltIn_; }
    // "Kits": one submenu per kit, listing its instruments; a damaged kit is a disabled
    // entry that tells what is wrong.
    QMenu* KitsMenu() const { return mnuKits_; }
    // Fills "Kits" from the kit folders now (it does so itself whenever it opens).
    void RefreshKits();
    // Marks the built-in instrument with this key as the current one (a check mark on its
    // item); an empty or unknown key marks none.
    void MarkCurrent(const QString& key);
    // The key of the marked instrument, empty when none is.
    QString MarkedKey() const;
    // "Shape...": opens the requesting layer's shape dialog; enabled by the owner for a strip
    // that carries an instrument.
    QAction* mnuShape() const { return mnuShape_; }

signals:
    // An entry was chosen: a built-in key and its caption with iBuiltIn true, or empty texts
    // with iBuiltIn false for a file to import.
    void ClickSelect(int16_t iRequestingTrack, const QString& strSoundSelect, const QString& strCaption,
                     bool iBuiltIn);
    // A kit's instrument was chosen: its sample file, the layer's name (kit and
    // instrument) and the kit's licence.
    void KitSelect(int16_t iRequestingTrack, const QString& samplePath, const QString& caption,
                   const QString& license);
    // "Shape..." was chosen for the requesting strip.
    void ShapeClick(int16_t iRequestingTrack);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* Command1_;
    QMenu* mnuBuiltIn_;
    QMenu* mnuKits_;
    QAction* mnuShape_;
    int16_t RequestingTrack_ = 0;
};

}  // namespace tabulon
