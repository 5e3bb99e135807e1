#include "frmTabulon.h"

namespace tabulon {

frmTabulon::frmTabulon(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral(" Tabulon - untitled.tbn"));
}

}  // namespace tabulon
