// The organiser's entry point: one instance per user, a hidden main window,
// the tray icon, and the settings written when the loop ends.
#include "application.h"
#include "endsignals.h"
#include "guiapplication.h"
#include "opentoolwindow.h"
#include "pictures.h"
#include "singleinstance.h"
#include "unit_main.h"
#include "unit_shared.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Also one organiser per data folder, whoever starts it and with whatever
    // home: the files beside the program are saved whole, so two would undo
    // each other's saves.
    plat::SingleInstance mapping(QStringLiteral("Kestrova"), plat::SingleInstance::RunningProgramFolder());
    if (mapping.LastError() == plat::ERROR_ALREADY_EXISTS) return 0;

    plat::ChooseDisplayBackend(argc, argv);
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    // Shutdown, logout, kill, a closed terminal and Ctrl+C end the program
    // as "Zakończ" does, settings written; the start-up reminder below may
    // already take them.
    plat::EndOnSystemRequest();
    // The face of the tray icon, in its windows' title bars, the dialing
    // window and the desktop's autostart entry.
    plat::SetApplicationIcon(pictures::trayFace(pictures::Face::EyesClosed), QStringLiteral("kestrova"));
    // The tray keeps the program alive with no window open.
    app.setQuitOnLastWindowClosed(false);
    plat::Application::SetTitle(QStringLiteral("Kestrova"));
    UstawFormatDaty();

    auto* main = new TForm_Main;
    // The start-up reminder may already have asked to end the program.
    if (!plat::Application::Terminated()) app.exec();

    plat::Guarded([main] { main->INIZapisz(TForm_Main::PlikUstawien()); });
    mapping.Close();
    // Our tool windows still open go without their close handlers. Windows
    // Qt keeps for itself (the tray icon's among them) go with the objects
    // that own them: the main window's destruction takes the tray icon and
    // the line, which hangs up a call still up.
    ZniszczOknaNarzedziowe();
    delete main;
    return 0;
}
