#pragma once
// Every effect that leaves the program (a box the user must answer, a beep,
// the desktop's opener, another program, a file dialog, the clock, the
// program's folder) goes through one object. Production installs the Qt and
// desktop one; tests install a recording fake and script its answers.
#include <QString>
#include <QStringList>

class QWidget;

namespace plat {

class TPrinter;

// Message box styles and answers, with the values Windows gives them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct FileDialogRequest {
    QString title;
    QString filter; // "Opis|*.ext|Opis2|*.*" as the forms state them
    QString initialDir;
    QString defaultExt;
    bool save = false;
    // An open dialog that shows the picture under the cursor.
    bool picturePreview = false;
};

class Seam {
public:
    virtual ~Seam() = default;
    // Modal box; returns one of the ID* answers.
    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) = 0;
    virtual void MessageBeep(unsigned type) = 0;
    // The desktop's opener for a web address, a mailto: address or a file;
    // the target is handed over as one argument.
    virtual bool ShellOpen(const QString& verb, const QString& target) = 0;
    // Starts a program with its arguments, never through a shell.
    virtual bool StartProgram(const QString& program, const QStringList& args) = 0;
    // The chosen file's full path, or empty when cancelled.
    virtual QString FileDialog(QWidget* owner, const FileDialogRequest& request) = 0;
    // Local time as days since 30 December 1899.
    virtual double Now() = 0;
    // The folder of the running program file, with its trailing separator.
    virtual QString ProgramFolder() = 0;
    // The full path of the running program file.
    virtual QString ProgramFile() = 0;
    // The printer object printing uses; without one, a system that has no
    // printer.
    virtual TPrinter& Printer();
    // Tells the desktop that system icons or file associations changed
    // (the shell's change events and flags, with no items).
    virtual void ShellChangeNotify(long eventId, unsigned flags) { (void)eventId, (void)flags; }
};

// Shell change events and flags the programs send.
enum : long { SHCNE_UPDATEIMAGE = 0x8000, SHCNE_ASSOCCHANGED = 0x08000000 };
enum : unsigned { SHCNF_FLUSH = 0x1000 };

Seam& seam();
// Installs another seam (tests); nullptr brings back the production one.
void setSeam(Seam* s);
// The production seam; the GUI layer installs the desktop one at start-up.
void setProductionSeam(Seam* s);

// Shortcuts the forms call.
inline int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
    return seam().MessageBox(owner, text, caption, flags);
}
inline void MessageBeep(unsigned type) { seam().MessageBeep(type); }
inline TPrinter& Printer() { return seam().Printer(); }
// A box with the text and an OK button, captioned with the application title.
void ShowMessage(const QString& text);

} // namespace plat
