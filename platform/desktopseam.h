#pragma once
// The production seam: Qt's boxes and dialogs, the desktop's opener, the
// system clock and the running program's file.
#include "seam.h"

namespace plat {

class DesktopSeam : public Seam {
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override;
    void MessageBeep(unsigned type) override;
    bool ShellOpen(const QString& verb, const QString& target) override;
    bool StartProgram(const QString& program, const QStringList& args) override;
    QString FileDialog(QWidget* owner, const FileDialogRequest& request) override;
    double Now() override;
    QString ProgramFolder() override;
    QString ProgramFile() override;
    TPrinter& Printer() override; // qtprinter.cpp
    void ShellChangeNotify(long eventId, unsigned flags) override;
};

// The one instance the programs install.
DesktopSeam& desktopSeam();

} // namespace plat
