// vardel2: the settings editor. One window over the user's registry store.
#include "application.h"
#include "guiapplication.h"
#include "banner.h"
#include "jpeg.h"
#include "unit1.h"
#include "unit2.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    plat::ChooseDisplayBackend(argc, argv);
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    QApplication::setApplicationName(QStringLiteral("vardel2"));
    // The about page's banner is the program's icon.
    const QImage banner = plat::DecodeJpeg(vardel2_banner::Jpeg());
    if (!banner.isNull()) plat::SetApplicationIcon(QIcon(QPixmap::fromImage(banner)), QStringLiteral("vardel2"));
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
