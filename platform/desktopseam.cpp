/*
 * Implements the seam on a desktop. Win32-style message box flags and answers are translated to a
 * QMessageBox, and file requests go to QFileDialog or the picture-preview dialog. Opening,
 * starting programs, the clock and program paths go to Qt's own calls. MessageBox and FileDialog
 * first check Application::TerminatedBySystem, so no modal loop opens once the system has asked
 * for the end. Instead the box's words go to standard error with the answer closing would give,
 * and a file request returns an empty name.
 */
#include "desktopseam.h"

#include "application.h"
#include "logging.h"
#include "topenpicturedialog.h"

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <cstdio>

namespace plat {
namespace {

// "Opis|*.a;*.b|Wszystkie|*.*" -> Qt's "Opis (*.a *.b);;Wszystkie (*)"
QString qtFilter(const QString& vcl) {
    // Parts pair up as description and masks. An odd last part without masks is dropped, and an
    // empty filter gives an empty Qt filter.
    const QStringList parts = vcl.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt matches every file with *, whereas *.* would match only names that contain a dot.
        masks.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace

DesktopSeam& desktopSeam() {
    static DesktopSeam s;
    return s;
}

int DesktopSeam::MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
    struct B {
        QMessageBox::StandardButton qt;
        int id;
    };
    std::vector<B> buttons;
    // Only the type bits choose the buttons; any type not listed gets a single OK.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    // Closing the box counts as its cancel answer, else as its "no".
    const auto closed = [&buttons] {
        // MB_YESNO closes as IDNO, and MB_OKCANCEL and MB_YESNOCANCEL as IDCANCEL.
        // MB_ABORTRETRYIGNORE, which has neither, closes as its first button, IDABORT.
        for (int id : {IDCANCEL, IDNO})
            for (const B& b : buttons)
                if (b.id == id) return id;
        return buttons.front().id;
    };
    if (Application::TerminatedBySystem()) {
        // Nobody is left to answer (the end's own reports, a write that
        // failed): the words go to standard error instead of waiting.
        QString line = caption + QStringLiteral(": ") + text;
        // CR LF and a lone CR both become LF, so the written text has one kind of line end.
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        qCDebug(lcGui) << "box not shown at the system's end:" << line;
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        return closed();
    }
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    for (const B& b : buttons) box.addButton(b.qt);
    // The default button's index sits from bit 8, 0 being the first button; an index past the last
    // button leaves Qt's own default.
    const size_t def = (flags & MB_DEFMASK) >> 8;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].qt);
    const int r = box.exec();
    // A result that matches no button in the list falls to closed().
    for (const B& b : buttons)
        if (r == b.qt) return b.id;
    return closed();
}

void DesktopSeam::MessageBeep(unsigned) { QApplication::beep(); }

bool DesktopSeam::ShellOpen(const QString&, const QString& target) {
    // A web or mailto address goes as a URL, anything else as a local file.
    const QUrl url =
        target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)
            ? QUrl(target)
            : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
}

bool DesktopSeam::StartProgram(const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
}

QString DesktopSeam::FileDialog(QWidget* owner, const FileDialogRequest& r) {
    // Empty, as for a cancelled dialog, so the caller handles the end as a cancel.
    if (Application::TerminatedBySystem()) return {};
    // The preview dialog serves open requests only; a save with picturePreview set gets the plain
    // dialog.
    if (r.picturePreview && !r.save) {
        TOpenPictureDialog dlg(owner, r.title, r.initialDir, qtFilter(r.filter));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        return dlg.selectedFiles().front();
    }
    QFileDialog dlg(owner, r.title, r.initialDir, qtFilter(r.filter));
    // The filter names read as written; the patterns are not shown again after them.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save accepts a name not yet on disk; an open needs an existing file.
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front();
}

double DesktopSeam::Now() {
    const QDateTime now = QDateTime::currentDateTime();
    // Only the epoch's date is used, so the day count is by local calendar dates and a
    // daylight-saving change never shifts it. The fraction is the wall-clock time of day.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), now.timeZone());
    const qint64 days = epoch.date().daysTo(now.date());
    return double(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

QString DesktopSeam::ProgramFolder() {
    QString dir = QCoreApplication::applicationDirPath();
    // The folder always ends with a slash, so a file name can be appended directly.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

QString DesktopSeam::ProgramFile() { return QCoreApplication::applicationFilePath(); }

// The freedesktop desktops keep no shell icon cache of ours and offer no
// message for such a change: the desktop's own icon caches follow its
// theme. Nothing is passed on.
void DesktopSeam::ShellChangeNotify(long, unsigned) {}

} // namespace plat
