// The modem command script of a pass-through call and its log.
#include "tapiline.h"

#include "application.h"
#include "cp1250.h"
#include "datetime.h"
#include "exceptions.h"
#include "files.h"
#include "shell/kestrovalog.h"

#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace plat;

namespace {

// Waits ms by the tick count while the event loop runs (the hang-up
// button and line messages work meanwhile).
void WaitDispatching(DWORD ms) {
    // Unsigned subtraction keeps passed right across a wrap of the tick count. If a nested loop
    // ends early, the timer is re-armed for the rest. For example, ms = 1000 and waking at 400
    // gives a 600 ms timer.
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        if (passed >= ms) break;
        QEventLoop loop;
        QTimer::singleShot(int(ms - passed), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

void TTAPILine::RunDirectAccessScript() {
    // 0xFFFFFFFF is the default value of FDevIdToInitialize, so this raises until a device is set.
    if (FDevIdToInitialize == 0xFFFFFFFFu)
        throw Exception(QStringLiteral("TAPILine: You must select TAPI compatible line"));
    // Without a log file name, note and save do nothing. save writes once and drops the log, so a
    // later save is a no-op.
    std::unique_ptr<TLogFile> log;
    if (!DirectAccessLogFile.isEmpty()) {
        log = std::make_unique<TLogFile>(this);
        log->Add(QStringLiteral("TAPILine logfile: "), TLogFile::DateTimeText());
    }
    auto note = [&](const char* msg, const QString& data) {
        if (log) log->Add(QString::fromLatin1(msg), data);
    };
    auto save = [&] {
        if (!log) return;
        log->SaveTo(DirectAccessLogFile);
        log.reset();
    };
    const QString crlf = QStringLiteral("\r\n");
    QString Answer;
    for (int i = 0; i < FDirectAccessScript.size(); ++i) {
        const QString Command = FDirectAccessScript[i];
        const bool last = i == FDirectAccessScript.size() - 1;
        note("Write (send command to modem)", Command + crlf);
        const bool sent = WritePortText(Command + crlf);
        qCDebug(lcKestrovaModem) << "script ->" << Command << (sent ? "" : "(not sent: the port is released)");
        // The answer is polled once a second, accumulating in Answer until a known reply arrives
        // or the user hangs up.
        while (!HangUpRequested) {
            WaitDispatching(1000);
            // The line released the port (the other side ended the call):
            // the modem will answer nothing more, so the script has failed.
            const bool disconnected = !HangUpRequested && CommHandle == INVALID_HANDLE_VALUE;
            if (!disconnected) {
                const QString got = ReadPortText(0);
                if (!got.isEmpty()) qCDebug(lcKestrovaModem) << "script <-" << got;
                Answer += got;
                note("Read (command in process)", Answer);
            }
            const QString upper = Answer.toUpper();
            // "OK" is tested before "CONNECT" and the failure words, so an answer holding both is
            // taken as OK. After OK on the last command the loop keeps waiting, so a script
            // succeeds only by CONNECT or ends by a hang-up.
            if (!disconnected && upper.contains(QStringLiteral("OK"))) {
                note("Command complete (OK received)", Answer);
                qCDebug(lcKestrovaModem) << "script: command" << Command << "done";
                Answer.clear();
                if (!last) break;
                Application::ProcessMessages();
            } else if (!disconnected && upper.contains(QStringLiteral("CONNECT"))) {
                note("Connected! (conection esteblished)", Answer);
                qCDebug(lcKestrovaModem) << "script: connected";
                save();
                // Leftovers of the dialogue are discarded, so the data that follows starts clean.
                PurgeComm(CommHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
                return;
            } else if (disconnected || upper.contains(QStringLiteral("ERROR")) ||
                       upper.contains(QStringLiteral("NO "))) {
                note("Error (modem return bad response)", Answer);
                qCDebug(lcKestrovaModem) << "script: command" << Command
                                         << (disconnected ? "ended by the other side" : "refused");
                if (!disconnected) PurgeComm(CommHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
                save();
                // Kept on the component as well, with the failing command and the modem's full
                // answer.
                LastScriptError = QStringLiteral("TAPILine: Device direct access script error: \"") + Command +
                                  QStringLiteral("\".") + crlf + Answer;
                throw Exception(LastScriptError);
            } else {
                Application::ProcessMessages();
            }
        }
    }
    // A hang-up returns normally: the log is saved and nothing is raised.
    if (HangUpRequested) {
        note("Dropped (user hangup)", Answer);
        qCDebug(lcKestrovaModem) << "script: ended by the hang-up";
    }
    save();
}
