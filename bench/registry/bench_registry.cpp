// The settings editor's read pass over a registry store of about 20 MB
// (two files of 10 MB: the user's and the machine's), next to one read
// and parse of the same files.
//   bench_registry [folder] [MB]   (the store is made in the folder, by
//   default a temporary one, and removed afterwards)
#include "files.h"
#include "optiontable.h"
#include "passes.h"
#include "registry.h"
#include "registrystrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <array>
#include <cstdio>

namespace {

class Controls : public OptionControls {
public:
    std::array<bool, OptionRowCount + 1> checked{};
    std::array<QString, OptionRowCount + 1> text{};
    bool Checked(int row) const override { return checked.at(static_cast<size_t>(row)); }
    void SetChecked(int row, bool c) override { checked.at(static_cast<size_t>(row)) = c; }
    QString Text(int row) const override { return text.at(static_cast<size_t>(row)); }
    void SetText(int row, const QString& t) override { text.at(static_cast<size_t>(row)) = t; }
    bool Marked(int) const override { return true; }
};

// A REGEDIT4 file of about `bytes` bytes: the option keys with a value
// each, then many keys of filler values as a real hive holds them.
plat::Bytes makeStore(const char* root, size_t bytes, const std::vector<plat::Bytes>& optionKeys) {
    plat::Bytes out = "REGEDIT4\r\n";
    for (const plat::Bytes& k : optionKeys)
        out += "\r\n[" + plat::Bytes(root) + "\\" + k + "]\r\n\"NoDrives\"=dword:03ffffff\r\n@=\"x\"\r\n";
    for (int i = 0; out.size() < bytes; ++i) {
        out += "\r\n[" + plat::Bytes(root) + "\\Software\\Filler\\Vendor" + std::to_string(i % 97) + "\\Product" +
               std::to_string(i) + "]\r\n";
        for (int v = 0; v < 8; ++v)
            out += "\"Value" + std::to_string(v) + "\"=\"some text of a setting, number " + std::to_string(i * 8 + v) +
                   "\"\r\n\"Flags" + std::to_string(v) + "\"=dword:0000000" + std::to_string(v) + "\r\n\"Blob" +
                   std::to_string(v) + "\"=hex:01,02,03,04,05,06,07,08\r\n";
    }
    return out;
}

double ms(QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const double mb = argc > 2 ? std::atof(argv[2]) : 20.0;
    const QString dir = folder + QStringLiteral("/bench-registry-store");
    QDir().mkpath(dir);
    qputenv("REGISTRY_STORE_DIR", QFile::encodeName(dir));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + QStringLiteral("/config")));
    InitRegistryStrings();

    std::vector<plat::Bytes> userKeys, machineKeys;
    for (const OptionGroup& g : OptionGroups) {
        const plat::Bytes key = plat::toCp1250(g.Key());
        if (g.root == plat::HKEY_CURRENT_USER) userKeys.push_back(key);
        else if (g.root == plat::HKEY_CLASSES_ROOT) machineKeys.push_back("SOFTWARE\\Classes\\" + key);
        else machineKeys.push_back(key);
    }
    const size_t half = static_cast<size_t>(mb * 1024 * 1024 / 2);
    const plat::Bytes user = makeStore("HKEY_CURRENT_USER", half, userKeys);
    const plat::Bytes machine = makeStore("HKEY_LOCAL_MACHINE", half, machineKeys);
    plat::SaveBytesAtomic(plat::RegistryStore::FileFor(plat::HKEY_CURRENT_USER), user);
    plat::SaveBytesAtomic(plat::RegistryStore::FileFor(plat::HKEY_LOCAL_MACHINE), machine);
    std::printf("store: %.1f MB in two files\n", static_cast<double>(user.size() + machine.size()) / (1024.0 * 1024.0));

    // One read and parse of both files, as every accessor did before.
    QElapsedTimer t;
    double parse = 1e300;
    for (int i = 0; i < 3; ++i) {
        t.start();
        const auto u = plat::ReadBytes(plat::RegistryStore::FileFor(plat::HKEY_CURRENT_USER));
        const auto m = plat::ReadBytes(plat::RegistryStore::FileFor(plat::HKEY_LOCAL_MACHINE));
        const auto hu = plat::RegistryHive::Parse(*u, QStringLiteral("u"), "HKEY_CURRENT_USER");
        const auto hm = plat::RegistryHive::Parse(*m, QStringLiteral("m"), "HKEY_LOCAL_MACHINE");
        parse = std::min(parse, ms(t));
    }
    std::printf("one parse of the store:          %9.1f ms\n", parse);

    // The first read pass of a program finds nothing parsed yet.
    Controls c;
    t.start();
    ReadOptions(c);
    const double first = ms(t);
    std::printf("read pass, first in the program: %9.1f ms  (%.2fx one parse)\n", first, first / parse);
    double again = 1e300;
    for (int i = 0; i < 5; ++i) {
        t.start();
        ReadOptions(c);
        again = std::min(again, ms(t));
    }
    std::printf("read pass, file unchanged:       %9.3f ms  (%.4fx one parse)\n", again, again / parse);

    // Another program writes in between: the next pass parses that file again.
    {
        plat::TRegistry reg;
        reg.RootKey = plat::HKEY_CURRENT_USER;
        reg.OpenKey(QStringLiteral("\\Software\\Bench"), true);
        t.start();
        reg.WriteInteger(QStringLiteral("n"), 1);
        std::printf("one value written:               %9.1f ms\n", ms(t));
    }
    t.start();
    ReadOptions(c);
    const double afterWrite = ms(t);
    std::printf("read pass after that write:      %9.3f ms  (%.2fx one parse)\n", afterWrite, afterWrite / parse);
    std::printf("goal: a read pass within 3x one parse: %s\n", first <= 3 * parse ? "met" : "NOT met");
    QDir(dir).removeRecursively();
    return 0;
}
