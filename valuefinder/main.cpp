// qvn_save: finds where a game keeps a value in its save file.
#include "aboutp.h"
#include "application.h"
#include "guiapplication.h"
#include "qvn.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    plat::ChooseDisplayBackend(argc, argv);
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    // The magnifying glass of the about box's banner is the program's icon.
    const QPixmap banner = TAboutBox::Banner();
    const int side = banner.height();
    plat::SetApplicationIcon(QIcon(banner.copy((banner.width() - side) / 2, 0, side, side)),
                             QStringLiteral("qvn_save"));
    // No title of its own: boxes are captioned with the program file's name.
    TForm1 form;
    TAboutBox about;
    AboutBox = &about;
    form.show();
    plat::Guarded([&] { app.exec(); });
    return 0;
}
