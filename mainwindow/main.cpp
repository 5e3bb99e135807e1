#include <QApplication>
#include <QStringList>

#include "frmTabulon.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tabulonia"));
    QCoreApplication::setApplicationName(QStringLiteral("Tabulonia"));

    // The document named on the command line: everything after the program's name.
    tabulon::frmTabulonOptions options;
    options.commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    tabulon::frmTabulon window(options);
    window.show();
    return app.exec();
}
