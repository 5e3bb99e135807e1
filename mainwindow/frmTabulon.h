// The program's main window.
#pragma once

#include <QMainWindow>

namespace tabulon {

class frmTabulon : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTabulon(QWidget* parent = nullptr);
};

}  // namespace tabulon
