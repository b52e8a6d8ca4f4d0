// The organiser's entry point: one instance per user, a hidden main window,
// the tray icon, and the settings written when the loop ends.
#include "application.h"
#include "endsignals.h"
#include "guiapplication.h"
#include "logging.h"
#include "modemline/tapiline.h"
#include "opentoolwindow.h"
#include "pictures.h"
#include "singleinstance.h"
#include "unit_main.h"
#include "unit_shared.h"

#include <QApplication>
#include <exception>

namespace {

// The end as "Zakończ" leaves it. Settings never read are not written
// over the file on disk.
int Zakoncz(plat::SingleInstance& mapping, bool insideLoop) {
    int status = 0;
    if (Form_Main && Form_Main->Odczytane) {
        try {
            Form_Main->INIZapisz(TForm_Main::PlikUstawien());
        } catch (const std::exception& e) {
            // At the system's end the box's words go to standard error.
            plat::Application::ShowException(e);
            if (plat::Application::TerminatedBySystem()) {
                qCDebug(plat::lcFiles) << "settings not written at the system's end:" << plat::ExceptionText(e);
                status = 1;
            }
        }
    }
    mapping.Close();
    if (insideLoop) {
        // Code of the windows is still on the stack below: they go with the
        // process. The line goes now, which hangs up a call still up.
        if (Form_Main) delete Form_Main->TAPILine1;
        return status;
    }
    // Our tool windows still open go without their close handlers. Windows
    // Qt keeps for itself (the tray icon's among them) go with the objects
    // that own them: the main window's destruction takes the tray icon and
    // the line, which hangs up a call still up.
    ZniszczOknaNarzedziowe();
    delete Form_Main;
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // A request to end before the loop runs is held for it, not fatal; a
    // start that never reaches a loop ends soon after it, writing nothing.
    plat::HoldEndRequests();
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

    // Also when the system's end closes a box, a dialog or the start-up
    // reminder: the code that opened it does not go on.
    plat::Application::SetEnd([&mapping](bool insideLoop) { return Zakoncz(mapping, insideLoop); });
    new TForm_Main; // held by Form_Main
    return plat::Application::Run();
}
