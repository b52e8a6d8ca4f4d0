#pragma once
// A mount namespace of the test's own, where /tmp and the cache, config and
// data folders of each given user's home (as the user database gives it)
// are empty tmpfs: the one-instance locks of the programs started in it are
// found by the user id alone, so without it they would meet a real organiser
// of that user or another test run, and a start without HOME keeps its
// files in that home. The rest of the file system is shared, so the
// programs and their folders must live outside /tmp (e.g. in /var/tmp).
// Needs root (a mount namespace); error() says why it could not be made.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

class PrivateLockPlaces {
public:
    // Without privateTmp only the homes' folders are covered (for programs
    // that reach a display or bus by a socket in /tmp).
    explicit PrivateLockPlaces(const QList<uid_t>& users, bool privateTmp = true) {
        for (const char* tool : {"unshare", "nsenter", "mount"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                error_ = QStringLiteral("%1 (util-linux) is not installed").arg(QLatin1String(tool));
                return;
            }
        if (::geteuid() != 0) {
            error_ = QStringLiteral("a private /tmp needs root (a mount namespace)");
            return;
        }
        QString script = privateTmp ? QStringLiteral("mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1\n") : QString();
        QStringList args;
        for (uid_t uid : users) {
            const passwd* pw = ::getpwuid(uid);
            if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/') continue;
            const QString home = QFile::decodeName(pw->pw_dir);
            struct stat st {};
            if (home == QLatin1String("/") || ::stat(pw->pw_dir, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            for (const char* sub : {".cache", ".config", ".local"}) {
                // The mount needs a folder to cover; made as the program would.
                const QString folder = home + QLatin1Char('/') + QLatin1String(sub);
                if (!QFileInfo(folder).isDir()) {
                    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 ||
                        ::chown(QFile::encodeName(folder).constData(), uid, pw->pw_gid) != 0) {
                        error_ = QStringLiteral("cannot make %1").arg(folder);
                        return;
                    }
                }
                script += QStringLiteral("mount -t tmpfs -o mode=0700,uid=%1,gid=%2 tmpfs \"$%3\" || exit 1\n")
                              .arg(uid)
                              .arg(pw->pw_gid)
                              .arg(args.size() + 1);
                args << folder;
            }
        }
        script += QStringLiteral("echo ready\nexec sleep infinity\n");
        holder_.setProgram(QStringLiteral("unshare"));
        holder_.setArguments(QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                         QStringLiteral("private"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                         script, QStringLiteral("sh")} +
                             args);
        holder_.setProcessChannelMode(QProcess::MergedChannels);
        // Ends with the test program, also when that one is killed.
        holder_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        holder_.start();
        if (!holder_.waitForStarted(10000)) {
            error_ = QStringLiteral("cannot start unshare: ") + holder_.errorString();
            return;
        }
        QByteArray said;
        while (!said.contains("ready\n") && holder_.waitForReadyRead(10000)) said += holder_.readAll();
        if (!said.contains("ready\n"))
            error_ = QStringLiteral("no private /tmp could be made: ") + QString::fromLocal8Bit(said).trimmed();
    }
    ~PrivateLockPlaces() {
        holder_.kill();
        holder_.waitForFinished(10000);
    }
    PrivateLockPlaces(const PrivateLockPlaces&) = delete;
    PrivateLockPlaces& operator=(const PrivateLockPlaces&) = delete;

    // Empty when the namespace is there.
    QString error() const { return error_; }

    // Starts the program in the namespace, as root or as the ordinary user
    // (uid and gid 65534, no groups); the process becomes the program, so
    // its id is the program's.
    void start(QProcess& p, const QString& program, const QStringList& args, bool asNobody = false) const {
        QStringList all = {QStringLiteral("--mount=/proc/%1/ns/mnt").arg(holder_.processId()), QStringLiteral("--")};
        if (asNobody)
            all << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534")
                << QStringLiteral("--clear-groups") << QStringLiteral("--");
        all << program << args;
        p.start(QStringLiteral("nsenter"), all);
    }

private:
    QString error_;
    QProcess holder_;
};

} // namespace testing_support
