// Another process for the tests: "hold NAME [FOLDER]" keeps a single-instance
// object (and the folder's lock) until killed, printing its error code (and
// whether it holds the folder, and where); "write PREFIX N" writes N registry values one by one;
// "names" prints the locale's month and weekday names; "save PATH N" saves
// N bytes atomically and prints the error text, if any; "run PATH" sets
// (and "run -" deletes) the Run value "Kestrova" and is killed between
// storing the file and mirroring the value; "lock S" holds the store's lock
// for S seconds, printing "locked" once it has it; "update NAME" stores the
// value NAME under HKEY_CURRENT_USER\Software\Peers and prints the store's
// error text, if any.
#include "datetime.h"
#include "exceptions.h"
#include "files.h"
#include "registry.h"
#include "singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0) {
        const QString folder = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
        plat::SingleInstance s(QString::fromLocal8Bit(argv[2]), folder);
        if (folder.isEmpty()) std::printf("%u\n", s.LastError());
        else
            std::printf("%u %d %s\n", s.LastError(), s.FolderHeld() ? 1 : 0,
                        QFile::encodeName(s.FolderPath()).constData());
        std::fflush(stdout);
        for (;;) pause();
    }
    if (argc >= 4 && std::strcmp(argv[1], "write") == 0) {
        const QString prefix = QString::fromLocal8Bit(argv[2]);
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i) {
            plat::TRegistry reg;
            reg.RootKey = plat::HKEY_CURRENT_USER;
            if (!reg.OpenKey(QStringLiteral("\\Software\\Peers"), true)) return 2;
            reg.WriteInteger(prefix + QString::number(i), i);
        }
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "names") == 0) {
        QStringList names;
        for (int m = 1; m <= 12; ++m) names << plat::LongMonthName(m);
        for (int d = 1; d <= 7; ++d) names << plat::LongDayName(d);
        std::printf("%s\n", names.join(QLatin1Char(',')).toUtf8().constData());
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "save") == 0) {
        try {
            plat::SaveBytesAtomic(QString::fromLocal8Bit(argv[2]),
                                  plat::Bytes(static_cast<size_t>(std::atol(argv[3])), 'x'));
        } catch (const plat::Exception& e) {
            std::printf("%s\n", e.Message.toUtf8().constData());
            return 3;
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
        plat::TRegistry reg;
        reg.RootKey = plat::HKEY_CURRENT_USER;
        if (!reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"), true)) return 2;
        plat::RegistryStore::SetAfterStoreHook([] { ::raise(SIGKILL); });
        if (std::strcmp(argv[2], "-") == 0) reg.DeleteValue(QStringLiteral("Kestrova"));
        else reg.WriteString(QStringLiteral("Kestrova"), QString::fromLocal8Bit(argv[2]));
        return 0; // never reached when the value changed
    }
    if (argc >= 3 && std::strcmp(argv[1], "update") == 0) {
        try {
            plat::RegistryStore::Update(plat::HKEY_CURRENT_USER, [&](plat::RegistryHive& h) {
                plat::RegKey& k = h.create("Software\\Peers");
                k.values.push_back(plat::RegValue{argv[2], plat::REG_SZ, "peer"});
                return true;
            });
        } catch (const plat::Exception& e) {
            std::printf("%s\n", e.Message.toUtf8().constData());
            return 3;
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "lock") == 0) {
        QDir().mkpath(plat::RegistryStore::Directory());
        const QByteArray p = QFile::encodeName(plat::RegistryStore::Directory() + QStringLiteral("/.lock"));
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 2;
        std::printf("locked\n");
        std::fflush(stdout);
        ::sleep(static_cast<unsigned>(std::atoi(argv[2])));
        return 0;
    }
    return 1;
}
