#pragma once
// Setting up the Qt application of a program with windows.
class QApplication;

namespace plat {

// Polish texts for Qt's own buttons and dialogs, the fonts the forms name
// mapped to installed ones, and the desktop as the production seam.
void InitQtApplication(QApplication& app);

} // namespace plat
