// Another process for the tests: "hold NAME" keeps a single-instance object
// until killed; "write ROOT PREFIX N" writes N registry values one by one.
#include "registry.h"
#include "singleinstance.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0) {
        plat::SingleInstance s(QString::fromLocal8Bit(argv[2]));
        std::printf("%u\n", s.LastError());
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
    return 1;
}
