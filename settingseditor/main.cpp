// vardel2: the settings editor. One window over the user's registry store.
#include "application.h"
#include "guiapplication.h"
#include "unit1.h"
#include "unit2.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    QApplication::setApplicationName(QStringLiteral("vardel2"));
    plat::Application::SetTitle(QStringLiteral("Vardelmonter Windows 98"));
    try {
        TForm1 form;
        TForm2 picker;
        form.show();
        app.exec();
    } catch (const std::exception& e) {
        plat::Application::ShowException(e);
    }
    return 0;
}
