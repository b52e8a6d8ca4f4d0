// The icon page's steps as the read and apply passes call them. Until the
// page learns to load, store and pick icons, the passes find nothing to do
// here: no row is ever marked changed, so nothing is stored either.
#include "unit1.h"

void TForm1::FormCreateIcons() {}

void TForm1::ReadIcons(QObject*, int item) {
    for (const SystemIconRow& r : SystemIconTable)
        if (item == -1 || item == r.row) LoadItemIcon(r.row, r.ClassKey(), r.target, r.ValueName(), r.ShellIndex());
}

void TForm1::LoadItemIcon(int, const QString&, IconTarget, const QString&, const QString&) {}

void TForm1::SaveItemIcon(int, const QString&, IconTarget, const QString&, const QString&) {}

void TForm1::SetItemIcon(const QString&, const QIcon&) {}

void TForm1::DefaultButtonClick(QObject*) {}

void TForm1::DisplayDialogButtonClick(QObject*) {}

void TForm1::RCIButtonClick(QObject*) {}
