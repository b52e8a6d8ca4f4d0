#pragma once
// The seam of the organiser's benchmarks: only the program folder and the
// clock matter; every question is answered with OK and nothing leaves the
// process.
#include "seam.h"

#include <QString>

class BenchSeam : public plat::Seam {
public:
    QString folder;
    double now = 45422.0;
    int MessageBox(QWidget*, const QString&, const QString&, unsigned) override { return plat::IDOK; }
    void MessageBeep(unsigned) override {}
    bool ShellOpen(const QString&, const QString&) override { return false; }
    bool StartProgram(const QString&, const QStringList&) override { return false; }
    QString FileDialog(QWidget*, const plat::FileDialogRequest&) override { return {}; }
    double Now() override { return now; }
    QString ProgramFolder() override { return folder; }
    QString ProgramFile() override { return folder + QStringLiteral("Kestrova"); }
};
