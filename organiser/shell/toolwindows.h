#pragma once
// The tool windows and the shell that opens them know each other only
// through this: the one open instance of each window, and the two calls a
// window makes when it is shown and when it has closed. The shell
// implements the calls.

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
