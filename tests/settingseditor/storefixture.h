/*
 * A registry fixture for tests: each test gets its own temporary folder and registry, and the
 * registry strings are loaded in SetUp. Values are written in advance through plat::TRegistry.
 * They are read back by loading the store's hive fresh and looking keys up by their full stored
 * path, so a test sees exactly what the code under test left on disk. Store files can also be
 * written by hand, or the lock broken so that every change fails. RecordingControls stands in for
 * the option controls, holding each row's state in arrays and counting every set call per row.
 */
#pragma once
// A registry store in a temporary folder, values put and looked at
// directly, and option controls that record what the rules did to them.
#include "optiontable.h"
#include "registry.h"
#include "registrystrings.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

namespace vardel2_test {

using plat::Bytes;
using plat::HKEY;
using plat::HKEY_CLASSES_ROOT;
using plat::HKEY_CURRENT_USER;
using plat::HKEY_LOCAL_MACHINE;

inline const char* const kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
inline const char* const kPolicyExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
inline const char* const kPolicyNetwork = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network";
inline const char* const kPolicySystem = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
inline const char* const kDesktop = "Control Panel\\Desktop";
inline const char* const kMetrics = "Control Panel\\Desktop\\WindowMetrics";
inline const char* const kBinFolder = "CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\ShellFolder";
inline const char* const kMyComputer = "CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
inline const char* const kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
inline const char* const kSetup = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup";

// Copies the four bytes of n in host byte order, e.g. Dw(1) on a little-endian host gives 01 00 00
// 00.
inline Bytes Dw(std::uint32_t n) {
    Bytes b(4, '\0');
    std::memcpy(b.data(), &n, 4);
    return b;
}
// Each int is cut to a char, so values 0..255 give those bytes, e.g. Bin({0xFF, 0}) is the two
// bytes FF 00.
inline Bytes Bin(std::initializer_list<int> bytes) {
    Bytes b;
    for (int x : bytes) b.push_back(static_cast<char>(x));
    return b;
}

struct Put {
    HKEY root;
    const char* key;
    const char* name; // "" the default value; nullptr: only the key
    std::uint32_t type;
    Bytes data;
};

class StoreTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so the temporary folder and registry already exist when
    // InitRegistryStrings and the test body run.
    testing_support::TempDir dir;
    testing_support::TempRegistry registry;

    void SetUp() override { InitRegistryStrings(); }

    QString StoreFile(HKEY root) const { return plat::RegistryStore::FileFor(root); }
    // A store file written by hand.
    void WriteStoreFile(HKEY root, const std::string& bytes) const {
        // The store directory may not exist yet in a fresh temporary registry, and QFile cannot
        // create a file in a missing folder.
        QDir().mkpath(plat::RegistryStore::Directory());
        QFile f(StoreFile(root));
        // An ASSERT inside a helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // A lock that cannot be taken: every change of the store fails.
    void BreakStoreLock() const {
        const QString lock = plat::RegistryStore::Directory() + QStringLiteral("/.lock");
        // Any lock file at that path is removed first, because mkpath cannot make a directory
        // where a file already sits.
        QFile::remove(lock);
        ASSERT_TRUE(QDir().mkpath(lock));
    }

    static void PutValue(const Put& p) {
        plat::TRegistry reg;
        reg.RootKey = p.root;
        // With true the key is created if it is missing; the streamed key name labels the failure.
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(p.key), true)) << p.key;
        // A null name stops after opening, which leaves an empty key; "" writes the key's default
        // value.
        if (p.name) reg.WriteRaw(QString::fromLatin1(p.name), p.type, p.data);
    }
    static void PutAll(const std::vector<Put>& puts) {
        for (const Put& p : puts) PutValue(p);
    }

    static Bytes FullPath(HKEY root, const char* key) {
        const Bytes prefix = plat::RegistryStore::PrefixFor(root);
        // Stored keys carry the root's prefix; with no prefix the key path is used as it stands,
        // otherwise prefix, a backslash, then the key.
        return prefix.empty() ? Bytes(key) : prefix + "\\" + key;
    }
    static bool KeyThere(HKEY root, const char* key) {
        // Reads the store again on each call, so it reflects every write made since, not an
        // earlier snapshot.
        return plat::RegistryStore::Read(root).key(FullPath(root, key)) != nullptr;
    }
    // Returns a copy, because the hive read here goes away at return; nullopt covers both a
    // missing key and a missing value.
    static std::optional<plat::RegValue> Value(HKEY root, const char* key, const char* name) {
        const plat::RegistryHive h = plat::RegistryStore::Read(root);
        const plat::RegKey* k = h.key(FullPath(root, key));
        if (!k) return std::nullopt;
        const plat::RegValue* v = k->find(name);
        if (!v) return std::nullopt;
        return *v;
    }
};

// Controls that remember which rows a rule set.
class RecordingControls : public OptionControls {
public:
    // Sized one past OptionRowCount so row numbers up to OptionRowCount index directly; at()
    // throws std::out_of_range for any row outside 0..OptionRowCount.
    std::array<bool, OptionRowCount + 1> checked{};
    std::array<QString, OptionRowCount + 1> text{};
    std::array<bool, OptionRowCount + 1> marked{};
    // Counts SetChecked and SetText calls per row, including calls that leave the value unchanged.
    std::array<int, OptionRowCount + 1> sets{};

    bool Checked(int row) const override { return checked.at(static_cast<size_t>(row)); }
    void SetChecked(int row, bool c) override {
        checked.at(static_cast<size_t>(row)) = c;
        ++sets.at(static_cast<size_t>(row));
    }
    QString Text(int row) const override { return text.at(static_cast<size_t>(row)); }
    void SetText(int row, const QString& t) override {
        text.at(static_cast<size_t>(row)) = t;
        ++sets.at(static_cast<size_t>(row));
    }
    // Only read by the rules; tests fill marked directly to choose which rows count as marked.
    bool Marked(int row) const override { return marked.at(static_cast<size_t>(row)); }

    // Sums the calls over all OptionRowCount + 1 slots, slot 0 included.
    int TotalSets() const {
        int n = 0;
        for (int s : sets) n += s;
        return n;
    }
};

} // namespace vardel2_test
