#pragma once
// The registry, kept as REGEDIT4 text files: HKEY_CURRENT_USER.reg for the
// user and HKEY_LOCAL_MACHINE.reg beside it (HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes). A parsed file is kept while the
// file stays the same (device, inode, size, modification time); every
// change takes an exclusive lock, reads, changes and renames a new file
// into place, so programs writing at once lose nothing. A change waits for
// the lock a few seconds at most, then reports the registry as busy. The
// folder is $REGISTRY_STORE_DIR, else $XDG_CONFIG_HOME/winreg
// (~/.config/winreg).
#include "cp1250.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

using HKEY = std::uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

enum : std::uint32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

struct RegValue {
    Bytes name; // empty: the key's default value
    std::uint32_t type = REG_NONE;
    Bytes data; // strings without their terminating zero; a DWORD as 4 little-endian bytes
};

struct RegKey {
    Bytes path; // below the file's root, as first written
    std::vector<RegValue> values;
    RegValue* find(std::string_view name);
    const RegValue* find(std::string_view name) const;
};

// The keys of one file, found without regard to case.
class RegistryHive {
public:
    // Raises ERegistryException naming the file and the line.
    static RegistryHive Parse(std::string_view text, const QString& fileName, const Bytes& rootName);
    Bytes Serialize(const Bytes& rootName) const;

    RegKey* key(std::string_view path);
    const RegKey* key(std::string_view path) const;
    RegKey& create(std::string_view path);                   // with every missing parent
    bool remove(std::string_view path);                      // with its subkeys
    std::vector<Bytes> subkeys(std::string_view path) const; // names of direct children

    static Bytes fold(std::string_view path);

private:
    std::map<Bytes, RegKey> keys_; // by folded path
};

class RegistryStore {
public:
    static QString Directory();
    // The file that holds a root, and the path prefix of the root inside it.
    static QString FileFor(HKEY root);
    static Bytes PrefixFor(HKEY root);
    static Bytes RootNameFor(HKEY root);
    static bool Known(HKEY root);
    // False when the root's file (or, before it exists, its folder) is read-only.
    static bool Writable(HKEY root);

    // The root's file as it is now; a missing file is an empty one. Raises
    // ERegistryException when it cannot be read or parsed.
    static std::shared_ptr<const RegistryHive> Load(HKEY root);
    // A copy of it.
    static RegistryHive Read(HKEY root);
    // Runs change() on a copy of the file under the lock and stores the
    // result when change() answers true. Raises ERegistryException when the
    // lock cannot be taken (also when another program holds it longer than
    // the wait) or the file cannot be read, parsed or written; the old file
    // then stays as it was. The file is only ever replaced by a rename: a
    // folder that refuses a new file refuses the change.
    static bool Update(HKEY root, const std::function<bool(RegistryHive&)>& change);

    // Saves a file of the store's own folders (the stock icon library)
    // under the store's lock, so that the leftover sweep never removes its
    // temporary file, and replaced by a rename only, as the hives are;
    // raises the lock's error or the save's.
    static void SaveUnderLock(const QString& path, const Bytes& data);

    // The XDG autostart entry that mirrors the organiser's Run value. A
    // change of the Run value rewrites it; SyncAutostart() brings it in line
    // with the stored value under the lock (after a program was killed
    // between the two), errors only logged.
    static QString AutostartEntryPath();
    static void SyncAutostart(const RegistryHive& currentUser);
    static void SyncAutostart();
    // The Exec value that starts the program; nullopt when the path holds a
    // control character the desktop entry format cannot carry.
    static std::optional<QString> DesktopExecQuote(const QString& path);

    // For tests: the longest wait for the lock (5000 ms unless set), the
    // call that takes it (nullptr: flock), and a call made between storing
    // a file and mirroring the Run value.
    static void SetLockWait(int milliseconds);
    static void SetLockCall(int (*call)(int fd, int operation));
    static void SetAfterStoreHook(void (*hook)());
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The accessor the programs use: a root, an open key, values read and
// written by name. Texts are code page 1250 in the store.
class TRegistry {
public:
    TRegistry() = default;
    ~TRegistry() = default;

    HKEY RootKey = HKEY_CURRENT_USER;
    QString CurrentPath() const { return current_; }
    bool HasCurrentKey() const { return open_; }

    // A key starting with "\" is taken from the root, else from the open key.
    // A key to be created whose name the registry cannot hold (a control
    // character, over 255 characters, over 512 levels) raises
    // ERegistryException before anything is written.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool KeyExists(const QString& key) const;
    bool DeleteKey(const QString& key);
    QStringList GetKeyNames() const;
    bool HasSubKeys() const;

    bool ValueExists(const QString& name) const;
    TRegDataType GetDataType(const QString& name) const;
    std::uint32_t GetRawType(const QString& name) const; // REG_NONE when missing
    int GetDataSize(const QString& name) const;          // -1 when missing
    QStringList GetValueNames() const;
    bool DeleteValue(const QString& name);

    // A missing value reads as empty; another type raises "Invalid data type for '%s'".
    QString ReadString(const QString& name) const;
    // A missing value raises "Nie można odczytać danych wartości '%s'", another
    // type "Invalid data type for '%s'".
    int ReadInteger(const QString& name) const;
    // Copies the data and answers its size; a missing value answers 0; data
    // larger than the buffer or of a string or number type raises
    // "Invalid data type for '%s'".
    int ReadBinaryData(const QString& name, void* buffer, int bufSize) const;
    Bytes ReadRaw(const QString& name) const;

    // A write that cannot be stored raises "Failed to set data for '%s'",
    // also one whose name holds a control character or is over 16 383
    // characters long (then nothing is written).
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBinaryData(const QString& name, const void* buffer, int size);
    void WriteRaw(const QString& name, std::uint32_t type, const Bytes& data);

private:
    Bytes resolve(const QString& key) const;
    const RegValue* value(const QString& name, std::shared_ptr<const RegistryHive>& holder) const;

    bool open_ = false;
    bool readOnly_ = false;
    QString current_; // below the root, without a leading "\"
};

} // namespace plat
