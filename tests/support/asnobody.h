#pragma once
// Runs a test program as an ordinary user (uid and gid 65534, no groups,
// no capabilities), the way a user without root meets the file system:
// access() and the kernel then agree, unlike for root with its overrides
// dropped. The program is copied where that user can run it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace testing_support {

class AsNobody {
public:
    static constexpr int kUid = 65534;

    explicit AsNobody(const QString& program) {
        setpriv_ = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv_.isEmpty()) throw std::runtime_error("no setpriv (util-linux) to run a program as uid 65534");
        program_ = bin_.path() + QStringLiteral("/") + QFileInfo(program).fileName();
        if (!QFile::copy(program, program_)) throw std::runtime_error("cannot copy " + program.toStdString());
        const auto rx = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::ExeOther;
        QFile::setPermissions(bin_.path(), rx | QFile::WriteOwner);
        QFile::setPermissions(program_, rx);
    }

    struct Result {
        int exitCode = -1;
        QString out;
    };

    // The program's exit code and standard output; env adds to the
    // environment.
    Result run(const QStringList& args, const QProcessEnvironment& add = {}) const {
        QProcess p;
        start(p, args, add);
        if (!p.waitForFinished(60000)) return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
    }

    // Starts the program and returns at once; setpriv becomes the program,
    // so the process id is the program's.
    void start(QProcess& p, const QStringList& args, const QProcessEnvironment& add = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& k : add.keys()) env.insert(k, add.value(k));
        p.setProcessEnvironment(env);
        QStringList all = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--"), program_};
        all += args;
        p.start(setpriv_, all);
    }

    // A folder the ordinary user may pass through (the tests' temporary
    // folders are their owner's alone).
    static void OpenToAll(const QString& folder) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

private:
    QString setpriv_, program_;
    QTemporaryDir bin_;
};

} // namespace testing_support
