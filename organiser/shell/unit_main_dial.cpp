// Dialing through the modem line and the quick-dial items of the tray menu.
#include "unit_main.h"

#include "application.h"
#include "modemline/formdialing.h"
#include "modemline/tapiline.h"
#include "seam.h"
#include "trim.h"

#include <QAction>

void TForm_Main::createLine() {
    // Without the telephony registration the organiser goes on without a modem.
    plat::Guarded([this] {
        TAPILine1 = new TTAPILine(this);
        TAPILine1->setObjectName(QStringLiteral("TAPILine1"));
        TAPILine1->WaitForCall = true;
        TAPILine1->DeviceDirectAccess = false;
        TAPILine1->SetDevIdToInitialize(0xFFFFFFFFu);
        TAPILine1->Timeout = 5;
        // The line outlives this window's own destructor by a moment.
        const auto drop = [self = this](QObject*) {
            if (Form_Main == self) self->TAPILine1DropCall();
        };
        TAPILine1->OnBusy = drop;
        TAPILine1->OnDropCall = drop;
        TAPILine1->OnUnexpectedClose = drop;
    });
}

void TForm_Main::Dzwon(const QString& number) {
    if ((formDialing && formDialing->isVisible()) || !TAPILine1 || TAPILine1->LineDeviceCount() == 0) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        plat::MessageBox(nullptr, QStringLiteral("W tym komputerze nie zainstalowano modemu!"), QStringLiteral("Błąd!"),
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    if (plat::Trim(number).isEmpty()) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    // "," is a dial pause: the exchange prefix 0 gets one.
    QString dial = number;
    if (dial.startsWith(QLatin1Char('0')) && (dial.size() < 2 || dial[1] != QLatin1Char(',')))
        dial = QStringLiteral("0,") + dial.mid(1);
    TAPILine1->WaitForCall = false;
    TAPILine1->DeviceDirectAccess = false;
    TAPILine1->SetDevIdToInitialize(0);
    TAPILine1->SetPhoneNumber(dial);
    TAPILine1->OpenLine();
    TAPILine1->MakeCall();
}

void TForm_Main::Buduj_Menu() {
    if (!TAPILine1 || TAPILine1->LineDeviceCount() == 0) {
        N4->setVisible(false);
        return;
    }
    N4->setVisible(true);
    bool any = false;
    for (int k = 1; k <= 8; ++k) {
        QAction* item = findChild<QAction*>(QStringLiteral("MI%1").arg(k));
        if (!item) item = MI[k];
        if (!item) continue;
        if (!SzybkieNazwy[k].isEmpty()) {
            item->setText(SzybkieNazwy[k]);
            item->setVisible(true);
            // QAction's tool tip falls back to the caption when empty, so the
            // number to dial is kept as a property of its own.
            item->setProperty("Hint", SzybkieTelefony[k]);
            item->setToolTip(SzybkieTelefony[k]);
            item->setEnabled(!SzybkieTelefony[k].isEmpty());
            any = true;
        } else {
            item->setVisible(false);
        }
    }
    if (!any) N4->setVisible(false);
}

void TForm_Main::PopupMenu1Popup() { Buduj_Menu(); }

void TForm_Main::MI8Click(QAction* sender) { Dzwon(sender->property("Hint").toString()); }

void TForm_Main::TAPILine1DropCall() {
    if (TAPILine1) TAPILine1->CloseLine();
}

int MainLineDeviceCount() {
    return Form_Main && Form_Main->TAPILine1 ? static_cast<int>(Form_Main->TAPILine1->LineDeviceCount()) : 0;
}

void MainDzwon(const QString& numer) {
    if (Form_Main) Form_Main->Dzwon(numer);
}

void MainBuduj_Menu() {
    if (Form_Main) Form_Main->Buduj_Menu();
}
