/*
 * Implements the recording seam: each call is appended to a public log, and its answer comes from
 * queued values or set flags. fake() returns one shared instance, which Reset restores by
 * assigning a fresh object.
 */
#include "fakeseam.h"

namespace testing_support {

void FakeSeam::Reset() { *this = FakeSeam(); }

// Queued answers are used first, in order. Once none are left, the answer is the box type's first
// button, for example IDYES for MB_YESNO. onBox sees the box after it is logged.
int FakeSeam::MessageBox(QWidget*, const QString& text, const QString& caption, unsigned flags) {
    boxes.push_back({text, caption, flags});
    if (onBox) onBox(boxes.back());
    if (!boxAnswers.empty()) {
        const int a = boxAnswers.front();
        boxAnswers.pop_front();
        return a;
    }
    switch (flags & plat::MB_TYPEMASK) {
    case plat::MB_YESNO:
    case plat::MB_YESNOCANCEL: return plat::IDYES;
    case plat::MB_ABORTRETRYIGNORE: return plat::IDABORT;
    case plat::MB_RETRYCANCEL: return plat::IDRETRY;
    default: return plat::IDOK;
    }
}

void FakeSeam::MessageBeep(unsigned type) { beeps.push_back(type); }

bool FakeSeam::ShellOpen(const QString& verb, const QString& target) {
    opened.emplace_back(verb, target);
    return shellResult;
}

bool FakeSeam::StartProgram(const QString& program, const QStringList& args) {
    started.emplace_back(program, args);
    return true;
}

QString FakeSeam::FileDialog(QWidget*, const plat::FileDialogRequest& request) {
    dialogs.push_back(request);
    if (dialogAnswers.empty()) return {};
    QString a = dialogAnswers.front();
    dialogAnswers.pop_front();
    return a;
}

// Without a printer set, this falls back to plat::NoPrinter().
plat::TPrinter& FakeSeam::Printer() { return printer ? *printer : plat::NoPrinter(); }

FakeSeam& fake() {
    static FakeSeam f;
    return f;
}

} // namespace testing_support
