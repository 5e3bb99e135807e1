// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The About box: who brings Tabulon, the maker's logo, the program's version and the random
// seed of this session (TABULON_SEED set to it replays the session's proposals).
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

namespace tabulon {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // owner: the main window, on which the box is centred; seed: the session's seed.
    frmAbout(QWidget* owner, uint32_t seed);

    // "V 1.0.1" for version 1.0.1.
    static QString VersionText(int major, int minor, int revision);
    // "V " and this program's own version numbers.
    static QString ProgramVersionText();
    static QString SeedText(uint32_t seed);
    // The licence in the box's small print, and the statement its tooltip gives in full.
    static QString LicenceText();
    static QString LicenceStatement();

    // Where the box goes: centred on the owner, then moved up and left so that its bottom
    // and right edges stay on the screen, and down and right so that its top and left do.
    static QPoint PlacementFor(const QRect& owner, const QSize& size, const QRect& screen);

    QLabel* lblVersion() const { return lblVersion_; }
    QLabel* lblSeed() const { return lblSeed_; }
    QLabel* lblLicence() const { return lblLicence_; }
    QLabel* picLogo() const { return picLogo_; }
    QPushButton* cmdOK() const { return cmdOK_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblVersion_ = nullptr;
    QLabel* lblSeed_ = nullptr;
    QLabel* lblLicence_ = nullptr;
    QLabel* picLogo_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    bool placed_ = false;
};

// "&About Tabulon": shows the box modally over the main window until OK or Escape.
void ShowAbout(QWidget* owner, uint32_t seed);

}  // namespace tabulon
