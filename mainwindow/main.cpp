#include <QApplication>

#include "frmTabulon.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tabulon::frmTabulon window;
    window.show();
    return app.exec();
}
