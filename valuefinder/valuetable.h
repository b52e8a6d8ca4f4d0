#pragma once
// The value table: address/value pairs worth remembering, one text line
// each, kept in a table file of CR LF lines.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qvn {

struct ValueTableEntry {
    // The address text, one blank and the value text, both as typed.
    static QString Compose(const QString& addressText, const QString& valueText);
};

class ValueTable {
public:
    // Creates or replaces the file, one item per line (code page 1250,
    // CR LF). Raises EFCreateError when it cannot be written.
    static void Save(const QString& path, const QStringList& items);
    // The file's lines. Raises EFOpenError when it cannot be read.
    static QStringList Load(const QString& path);

    // An entry taken back from the file on disk: the file is read as words
    // separated by blanks and line ends, two per entry; the words of the
    // entries before itemIndex are passed over. A word that cannot be read
    // as a number, and a word past the end, leave the last number read (or
    // 0) standing. A word is read as a typed number is, so "3.9" gives 3.
    struct Taken {
        std::int64_t address = 0;
        std::int64_t value = 0;
    };
    static Taken TakeEntry(const QString& path, int itemIndex);
};

} // namespace qvn
