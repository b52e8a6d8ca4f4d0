#pragma once
// Setting up the Qt application of a program with windows.
class QApplication;
class QIcon;
class QString;

namespace plat {

// The display backend, chosen before the application object is made. In a
// Wayland session with an X server too (XWayland), the programs run on X11,
// where the forms' placement, their window buttons and the keyboard given
// back past a modal window hold; without an X server they run on Wayland. A
// backend the user chose (QT_QPA_PLATFORM, -platform) is kept. The choice is
// logged (platform.gui) by InitQtApplication, once logging is set up.
void ChooseDisplayBackend(int& argc, char**& argv);

// Polish texts for Qt's own buttons and dialogs, the fonts the forms name
// mapped to installed ones, and the desktop as the production seam.
void InitQtApplication(QApplication& app);

// The forms' style (part of InitQtApplication): a check box or radio
// button answers the pointer, and reports its extent to assistive tools,
// over its whole rectangle as the forms lay it out, not only over its mark
// and caption; one-line edits never hold a line break (onelineedit.h); and
// windows shown modally stay above their owners (modalwindows.h).
void UseFormStyle(QApplication& app);

// The program's icon for its windows and for the desktop: set as the
// application's window icon and stored, when it differs, as
// <name>.png in the user's hicolor icon theme (32 and 48 pixels), so that
// desktop entries name it by Icon=<name>.
void SetApplicationIcon(const QIcon& icon, const QString& name);

} // namespace plat
