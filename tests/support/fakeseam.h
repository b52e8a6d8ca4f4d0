#pragma once
// A seam that records every outside effect and answers from a script.
#include "printer.h"
#include "seam.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

struct BoxCall {
    QString text, caption;
    unsigned flags;
};

class FakeSeam : public plat::Seam {
public:
    std::vector<BoxCall> boxes;
    std::vector<unsigned> beeps;
    std::vector<std::pair<QString, QString>> opened;      // verb, target
    std::vector<std::pair<QString, QStringList>> started; // program, args
    std::vector<plat::FileDialogRequest> dialogs;
    std::vector<std::pair<long, unsigned>> shellNotifications; // event, flags

    // Answers in order; an empty queue answers the box's first button.
    std::deque<int> boxAnswers;
    // Runs while a box is "shown" (tests that look at state at that moment).
    std::function<void(const BoxCall&)> onBox;
    std::deque<QString> dialogAnswers; // empty string: cancelled
    double now = 45422.0;              // 10.05.2024
    QString programFolder = QStringLiteral("/nonexistent/");
    QString programFile = QStringLiteral("/nonexistent/Kestrova");
    bool shellResult = true;
    // The printer printing sees; none installed while unset.
    plat::TPrinter* printer = nullptr;

    void Reset();

    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override;
    void MessageBeep(unsigned type) override;
    bool ShellOpen(const QString& verb, const QString& target) override;
    bool StartProgram(const QString& program, const QStringList& args) override;
    QString FileDialog(QWidget* owner, const plat::FileDialogRequest& request) override;
    double Now() override { return now; }
    QString ProgramFolder() override { return programFolder; }
    QString ProgramFile() override { return programFile; }
    plat::TPrinter& Printer() override;
    void ShellChangeNotify(long eventId, unsigned flags) override { shellNotifications.emplace_back(eventId, flags); }
};

// The fake every test runs with; reset before each test.
FakeSeam& fake();

} // namespace testing_support
