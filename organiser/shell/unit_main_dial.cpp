// Dialing through the modem line and the quick-dial items of the tray menu.
#include "unit_main.h"

#include <QAction>

void TForm_Main::Dzwon(const QString&) {}

void TForm_Main::Buduj_Menu() {}

void TForm_Main::PopupMenu1Popup() { Buduj_Menu(); }

void TForm_Main::MI8Click(QAction* sender) { Dzwon(sender->toolTip()); }

void TForm_Main::TAPILine1DropCall() {}
