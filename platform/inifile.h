#pragma once
// Profile (INI) files as the programs rely on them: sections and keys found
// without regard to case, lines of existing keys rewritten in place, a new
// key appended at the end of its section and a new section at the end of
// the file, every other line kept as it is. Writes are kept in memory until
// UpdateFile, which replaces the whole file at once, so the file always
// holds either every write or none. A file that is there but cannot be
// read (no access, a folder, a named pipe) reads as empty and is never
// replaced.
#include "cp1250.h"

#include <QString>
#include <vector>

namespace plat {

class TIniFile {
public:
    explicit TIniFile(QString path);

    const QString& FileName() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // "0x" starts a hexadecimal number; a missing value or one that is not a
    // whole 32-bit number gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // The file is there but could not be read; ReadError() says why.
    bool Unreadable() const;
    QString ReadError() const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Writes what was written since, in one atomic replacement. Raises
    // EFCreateError naming the file when it cannot be written, and when it
    // could not be read (then it is left as it is).
    void UpdateFile();

    // The conversion the profile functions apply to a read integer text.
    static bool ParseInteger(const QString& text, int& out);

private:
    struct Found {
        int section = -1;
        int key = -1;
        int lastKey = -1;
    };
    void load() const;
    Found find(const Bytes& section, const Bytes& key) const;

    QString path_;
    mutable bool loaded_ = false;
    mutable bool unreadable_ = false;
    mutable QString reason_;
    mutable std::vector<Bytes> lines_;
    bool dirty_ = false;
};

} // namespace plat
