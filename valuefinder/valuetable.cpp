/*
 * Writes and reads the value table as code page 1250 lines, and recovers one entry by reading the
 * file as words.
 */
#include "valuetable.h"

#include "cp1250.h"
#include "exceptions.h"
#include "files.h"
#include "numbertext.h"
#include "rawfile.h"

#include <QDir>

namespace qvn {

QString ValueTableEntry::Compose(const QString& addressText, const QString& valueText) {
    return addressText + QLatin1Char(' ') + valueText;
}

void ValueTable::Save(const QString& path, const QStringList& items) {
    // An empty path is refused before any file is written.
    if (path.isEmpty()) throw plat::EFCreateError(plat::CannotCreateText(QString()));
    plat::LineList lines;
    for (const QString& item : items) lines.lines.push_back(plat::toCp1250(item));
    lines.SaveToFile(path);
}

QStringList ValueTable::Load(const QString& path) {
    plat::LineList lines;
    if (!plat::FileExists(path) || !lines.LoadFromFile(path))
        throw plat::EFOpenError(plat::CannotOpenText(QDir::toNativeSeparators(path)));
    QStringList out;
    for (const plat::Bytes& line : lines.lines) out << plat::fromCp1250(line);
    return out;
}

ValueTable::Taken ValueTable::TakeEntry(const QString& path, int itemIndex) {
    InputFile file(path);
    WordReader words(file, 1u << 16);
    // Holds the last number read, so an unreadable or missing word leaves the previous one
    // standing.
    std::int64_t buffer = 0;
    auto next = [&] {
        std::string_view word;
        if (!words.NextWord(word)) return;
        bool found = false;
        const std::int64_t v = NumberFromText(plat::fromCp1250(word), &found);
        if (found) buffer = v;
    };
    // With itemIndex 2, four words are passed over; the fifth gives the address and the sixth the
    // value.
    for (int k = 0; k < itemIndex; ++k) {
        next();
        next();
    }
    Taken t;
    next();
    t.address = buffer;
    next();
    t.value = buffer;
    return t;
}

} // namespace qvn
