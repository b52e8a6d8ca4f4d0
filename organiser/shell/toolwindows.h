#pragma once
// The tool windows and the shell that opens them know each other only
// through this: the one open instance of each window, the two calls a
// window makes when it is shown and when it has closed, and the few things
// the contacts window asks of the main window. The shell implements them.
#include <QString>

class TForm_Notatniczek;
class TForm_Terminy;
class TForm_Biorytmy;
class TForm_Kalk;
class TForm_Inform;
class TForm_Szybkie;

// The one open instance, or nullptr.
extern TForm_Notatniczek* Form_Notatniczek;
extern TForm_Terminy* Form_Terminy;
extern TForm_Biorytmy* Form_Biorytmy;
extern TForm_Kalk* Form_Kalk;
extern TForm_Inform* Form_Inform;
extern TForm_Szybkie* Form_Szybkie;

// Shown: the tray shows the window-open icon.
void ToolWindowShown();
// The idle icon comes back when no tool window is left.
void ToolWindowClosed();
// Closed (the window frees itself): its global is cleared first.
template <class W>
void ToolWindowClosed(W*& global) {
    global = nullptr;
    ToolWindowClosed();
}

// What the contacts window asks of the main window: the count of its modem
// line's devices (0: no modem), its dial entry (refusals included) and the
// rebuild of the tray's quick-dial items from the list.
int MainLineDeviceCount();
void MainDzwon(const QString& numer);
void MainBuduj_Menu();
