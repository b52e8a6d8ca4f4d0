#include "application.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("vardel2"));
    w.show();
    return app.exec();
}
