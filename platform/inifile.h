#pragma once
// Profile (INI) files as the programs rely on them: sections and keys found
// without regard to case, lines of existing keys rewritten in place, a new
// key appended at the end of its section and a new section at the end of
// the file, every other line kept as it is. Each write reaches the disk at
// once, through an atomic replace of the whole file.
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

    // Raises EFCreateError naming the file when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Nothing is cached between writes; kept for the callers' order of steps.
    void UpdateFile() {}

    // The conversion the profile functions apply to a read integer text.
    static bool ParseInteger(const QString& text, int& out);

private:
    struct Found { int section = -1; int key = -1; int lastKey = -1; };
    void load() const;
    Found find(const Bytes& section, const Bytes& key) const;

    QString path_;
    mutable bool loaded_ = false;
    mutable std::vector<Bytes> lines_;
};

} // namespace plat
