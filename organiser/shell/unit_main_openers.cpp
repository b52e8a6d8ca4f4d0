// The tray menu's window openers and the appointments reminder at start.
#include "unit_main.h"

#include "files.h"
#include "unit_inform.h"
#include "unit_shared.h"
#include "appointments/unit_bio.h"
#include "appointments/unit_kalk.h"
#include "appointments/unit_terminy.h"
#include "contacts/unit_nota.h"

#include <QPointer>
#include <QTreeWidget>

void TForm_Main::KontaktyClick() {
    TForm_Notatniczek* okno = OpenToolWindow(Form_Notatniczek, [](TForm_Notatniczek&) { UstawFormatDaty(); });
    // The whole application comes to the front with it.
    okno->activateWindow();
}

void TForm_Main::TerminyClick() {
    OpenToolWindow(Form_Terminy, [](TForm_Terminy&) { UstawFormatDaty(); });
}

void TForm_Main::BiorytmyClick() { TForm_Biorytmy::Otworz(DataUrodzin); }

void TForm_Main::KalkulacjeClick() {
    OpenToolWindow(Form_Kalk, [](TForm_Kalk&) { UstawFormatDaty(); });
}

void TForm_Main::InformacjeClick() {
    OpenToolWindow(Form_Inform, [](TForm_Inform&) {});
}

void TForm_Main::Pomoc1Click() {
    const QString local = plat::seam().ProgramFolder() + QStringLiteral("index.html");
    if (plat::FileExists(local)) plat::seam().ShellOpen(QStringLiteral("open"), local);
    else plat::seam().ShellOpen(QStringLiteral("open"), AdresStrony + QStringLiteral("pomoc.html"));
}

void TForm_Main::PrzypomnienieNaStarcie() {
    // Made invisibly: its creation reads the appointments and anniversaries.
    QPointer<TForm_Terminy> okno = new TForm_Terminy(nullptr);
    Form_Terminy = okno;
    // Whatever happens, the window does not outlive the reminder.
    struct Sprzatanie {
        QPointer<TForm_Terminy>& okno;
        ~Sprzatanie() {
            if (Form_Terminy && okno) delete okno.data();
            Form_Terminy = nullptr;
        }
    } sprzatanie{okno};
    if (okno->ListView1->topLevelItemCount() > 0) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        if (TerminyNaStarcie == 1) {
            plat::AskNoMinMaxButtons(okno); // as the opener asks for the window
            okno->ShowModal();
        } else RxTrayIcon1->SetIconIndex(2);
    }
}
