/*
 * Reads and edits an INI file as a list of raw CP1250 byte lines, loaded once on first use. Every
 * read and write goes through find, which locates the first section whose name matches without
 * regard to case, the first matching key in it and the section's last key line. Writes edit the
 * lines in memory and mark them dirty. UpdateFile then saves the joined lines in one atomic
 * replacement, and refuses when the file could not be read.
 */
#include "inifile.h"

#include "exceptions.h"
#include "files.h"
#include "trim.h"

#include <QDir>

#include <algorithm>
#include <cctype>
#include <limits>

namespace plat {
namespace {

// Strips only spaces and tabs; every other character counts as text.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Case-insensitive for ASCII and for the Polish letters of code page 1250.
unsigned char fold(unsigned char c) {
    // Lower-case ASCII letters move 32 down to upper case, each listed byte maps to its partner
    // and every other byte stays as it is, so both names in a comparison land on one form.
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0xB9: return 0xA5; // ą
    case 0xE6: return 0xC6; // ć
    case 0xEA: return 0xCA; // ę
    case 0xB3: return 0xA3; // ł
    case 0xF1: return 0xD1; // ń
    case 0xF3: return 0xD3; // ó
    case 0x9C: return 0x8C; // ś
    case 0x9F: return 0x8F; // ź
    case 0xBF: return 0xAF; // ż
    default: return c;
    }
}

// Names of different lengths never match; otherwise each byte is folded, so "main" and "MAIN"
// match.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A header is a trimmed line that starts with '[' and has a ']'. Text after the first ']' is
// ignored, so "[Main] ; note" gives Main, and "[ ]" gives an empty name.
bool sectionHeader(std::string_view line, std::string_view& name) {
    std::string_view t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// The key is what comes before the first '=', so "a = b=c" gives key a and value b=c. A key
// starting with ';' is a comment line, and an empty key is no key.
bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return !key.empty() && key.front() != ';';
}

} // namespace

TIniFile::TIniFile(QString path) : path_(std::move(path)) {}

// Runs only once: loaded_ is set even when reading fails, so a failed read is never retried for
// the life of the object.
void TIniFile::load() const {
    if (loaded_) return;
    LineList l;
    unreadable_ = !l.LoadFromFile(path_, &reason_);
    lines_ = std::move(l.lines);
    loaded_ = true;
}

bool TIniFile::Unreadable() const {
    load();
    return unreadable_;
}

QString TIniFile::ReadError() const {
    load();
    if (!unreadable_) return {};
    return QStringLiteral("Nie można odczytać pliku %1: %2.").arg(QDir::toNativeSeparators(path_), reason_);
}

void TIniFile::UpdateFile() {
    load();
    // With nothing written, an unreadable file raises nothing.
    if (!dirty_) return;
    if (unreadable_)
        throw EFCreateError(
            QStringLiteral("Nie można zapisać pliku %1: nie dało się go odczytać, więc zostaje bez zmian.")
                .arg(QDir::toNativeSeparators(path_)));
    SaveBytesAtomic(path_, LineList::Join(lines_));
    // Cleared only after SaveBytesAtomic returns, so a save that raises leaves the writes pending
    // for another try.
    dirty_ = false;
}

TIniFile::Found TIniFile::find(const Bytes& section, const Bytes& key) const {
    load();
    Found f;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        std::string_view name, k, v;
        if (sectionHeader(lines_[i], name)) {
            if (inSection) break; // the first section of that name counts
            inSection = sameName(name, section);
            if (inSection) f.section = i;
            continue;
        }
        if (!inSection || !keyLine(lines_[i], k, v)) continue;
        // Follows every key line of the section, so a new key goes after the last key, ahead of
        // any blank or comment lines that close the section.
        f.lastKey = i;
        // Only the first matching key counts; later duplicates are neither read nor rewritten.
        if (f.key < 0 && sameName(k, key)) f.key = i;
    }
    return f;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const Found f = find(toCp1250(section), toCp1250(key));
    if (f.key < 0) return def;
    std::string_view k, v;
    // The line is parsed again for its value, since find keeps only indexes.
    keyLine(lines_[f.key], k, v);
    // A value in matching quotes is given without them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return fromCp1250(v);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return find(toCp1250(section), toCp1250(key)).key >= 0;
}

bool TIniFile::ParseInteger(const QString& text, int& out) {
    const QString s = Trim(text);
    auto digit = [](char16_t c, int base) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (base == 16 && c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (base == 16 && c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    // "0x" and nothing but hexadecimal digits after it: eight of them
    // cover the whole 32-bit range.
    if (s.size() > 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X'))) {
        unsigned long long v = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int d = digit(s[i].unicode(), 16);
            if (d < 0) return false;
            v = v * 16 + static_cast<unsigned>(d);
            // Checked after every digit, so v never passes 32 bits: "0xFFFFFFFF" gives -1 as an
            // int, and "0x100000000" fails.
            if (v > 0xFFFFFFFFULL) return false;
        }
        out = static_cast<int>(static_cast<unsigned>(v));
        return true;
    }
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+'))) {
        neg = s[0] == QLatin1Char('-');
        i = 1;
    }
    // Empty text or a lone sign fails; "0x" with nothing after it reaches here and fails at 'x'.
    if (i >= s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        const int d = digit(s[i].unicode(), 10);
        if (d < 0) return false;
        v = v * 10 + d;
        // The bound lets "-2147483648" through and keeps v small on long runs of digits;
        // "2147483648" passes here but fails the range check below.
        if (v > 0x80000000LL) return false;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    out = static_cast<int>(v);
    return true;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    int v;
    // A missing key reads as empty text, which does not parse, so def is returned.
    return ParseInteger(ReadString(section, key, QString()), v) ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero integer is true; text that is not an integer gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const Bytes s = toCp1250(section), k = toCp1250(key);
    const Found f = find(s, k);
    std::vector<Bytes>& next = lines_;
    const Bytes line = k + "=" + toCp1250(value);
    if (f.key >= 0) {
        // The key keeps its line and its spelling; only the value changes.
        const Bytes& old = next[f.key];
        // Everything before '=' is kept, spaces included, so "Name = x" written with y becomes
        // "Name =y".
        next[f.key] = old.substr(0, old.find('=')) + "=" + toCp1250(value);
    } else if (f.section >= 0) {
        // In a section with no keys, the new line goes right after its header.
        const int after = f.lastKey >= 0 ? f.lastKey : f.section;
        next.insert(next.begin() + after + 1, line);
    } else {
        // A section that is not found is appended at the end of the file, with the key under it.
        next.push_back("[" + s + "]");
        next.push_back(line);
    }
    dirty_ = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace plat
