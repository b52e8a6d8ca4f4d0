// qvn_save: finds where a game keeps a value in its save file.
#include "aboutp.h"
#include "application.h"
#include "guiapplication.h"
#include "qvn.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    // No title of its own: boxes are captioned with the program file's name.
    TForm1 form;
    TAboutBox about;
    AboutBox = &about;
    form.show();
    plat::Guarded([&] { app.exec(); });
    return 0;
}
