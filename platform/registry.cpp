/*
 * Keeps each registry root as a REGEDIT4 text file in one store folder and serves it as a
 * RegistryHive, whose keys are looked up by a path that ignores ASCII case and surplus
 * backslashes. Reads go through Load, which returns a shared parsed hive cached by the file's
 * device, inode, size and modification time. Writes go through Update: it takes the exclusive lock
 * on the folder's ".lock", rereads the file, applies a change callback, saves atomically and
 * caches the result. TRegistry resolves key names against its root and open key and builds its
 * reads and writes on Load and Update. After each stored change to HKEY_CURRENT_USER, the
 * autostart desktop entry is made to match the Run value.
 */
#include "registry.h"

#include "exceptions.h"
#include "files.h"
#include "homefolder.h"
#include "logging.h"
#include "winfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat {
namespace {

// Upper-cases ASCII letters only; bytes from 0x80 up, such as accented code page letters, stay as
// they are, so two spellings that differ only in such a letter are different names.
unsigned char foldByte(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Names of different byte length never match; otherwise each byte is compared after foldByte, so
// "Run" and "RUN" are the same value name.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldByte(static_cast<unsigned char>(a[i])) != foldByte(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Drops leading backslashes, collapses runs of backslashes and removes trailing ones. For example,
// "\A\\B\" gives "A\B". An empty input or one of backslashes only gives an empty path, which
// stands for the root itself.
Bytes normalisePath(std::string_view p) {
    Bytes out;
    for (char c : p) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// The inverse of parseQuoted: backslashes and quotes inside take a backslash, so a"b is written as
// "a\"b".
Bytes quote(std::string_view s) {
    Bytes out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Lowercase two-digit bytes joined by commas on one line, with no line continuations; the bytes
// 0x01 0xAB give "01,ab" and empty data gives an empty list.
Bytes hexList(std::string_view data) {
    static const char* digits = "0123456789abcdef";
    Bytes out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) out.push_back(',');
        const unsigned char b = static_cast<unsigned char>(data[i]);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Internal only: Parse catches it and turns it into ERegistryParseError with the file's name and
// this line number.
struct ParseError {
    int line;
    QString what;
};

// Parses "..." at s[pos]; pos ends after the closing quote.
Bytes parseQuoted(std::string_view s, size_t& pos, int line) {
    if (pos >= s.size() || s[pos] != '"') throw ParseError{line, QStringLiteral("oczekiwano nazwy w cudzysłowie")};
    ++pos;
    Bytes out;
    while (pos < s.size() && s[pos] != '"') {
        // A backslash takes the next character literally, whatever it is. A backslash that is the
        // last character is kept as data, and the missing closing quote is then reported.
        if (s[pos] == '\\' && pos + 1 < s.size()) ++pos;
        out.push_back(s[pos++]);
    }
    if (pos >= s.size()) throw ParseError{line, QStringLiteral("brak zamykającego cudzysłowu")};
    ++pos;
    return out;
}

// Commas, spaces and tabs end a byte, and repeated separators add nothing. Each byte is one or two
// hex digits, so "1,ab, 0" gives 01 ab 00 and an empty text gives no bytes.
Bytes parseHex(std::string_view s, int line) {
    Bytes out;
    int nibbles = 0, acc = 0;
    for (char c : s) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (nibbles) {
                out.push_back(static_cast<char>(acc));
                nibbles = acc = 0;
            }
            continue;
        }
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else throw ParseError{line, QStringLiteral("błędne dane szesnastkowe")};
        // A third digit without a separator, as in "abc", is refused rather than run on into the
        // next byte.
        if (nibbles == 2) throw ParseError{line, QStringLiteral("błędne dane szesnastkowe")};
        acc = acc * 16 + d;
        ++nibbles;
    }
    if (nibbles) out.push_back(static_cast<char>(acc));
    return out;
}

// Every other root, HKEY_CLASSES_ROOT included, shares the HKEY_LOCAL_MACHINE file; the classes
// root lives there under the prefix from PrefixFor.
QString storeFileName(HKEY root) {
    return root == HKEY_CURRENT_USER     ? QStringLiteral("HKEY_CURRENT_USER.reg")
           : root == HKEY_USERS          ? QStringLiteral("HKEY_USERS.reg")
           : root == HKEY_CURRENT_CONFIG ? QStringLiteral("HKEY_CURRENT_CONFIG.reg")
                                         : QStringLiteral("HKEY_LOCAL_MACHINE.reg");
}

QString nativeName(const QString& path) { return QDir::toNativeSeparators(path); }

// Settings shared by all threads: the writers' lock wait, set by SetLockWait; a replacement for
// flock, set by SetLockCall; and a hook run after each stored change, set by SetAfterStoreHook.
std::atomic<int> lockWaitMs{5000};
std::atomic<int (*)(int, int)> lockCall{nullptr};
std::atomic<void (*)()> afterStoreHook{nullptr};

// The exclusive lock on ".lock" in the store's folder. It is tried without
// blocking until the wait is over, so a writer that hangs cannot hold the
// window's thread; any failure but "held by another" is a lock not taken.
class StoreLock {
public:
    // Makes the store folder if needed and opens or creates the lock file with mode 0600. If the
    // open fails, its errno is kept for error() and no lock is tried.
    StoreLock(const QString& dir, int waitMs) {
        QDir().mkpath(dir);
        const QByteArray p = QFile::encodeName(dir + QStringLiteral("/.lock"));
        fd_ = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        // With no replacement set, the system's flock is used.
        int (*call)(int, int) = lockCall.load();
        if (!call) call = ::flock;
        using Clock = std::chrono::steady_clock;
        // A negative wait counts as zero. The first try then fails straight into busy_ when
        // another holder has the lock, so a wait of 0 means exactly one attempt, apart from
        // retries after EINTR.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
        std::chrono::milliseconds pause(1);
        for (;;) {
            if (call(fd_, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            const int e = errno;
            // An interrupted call is retried at once without a pause; the deadline still applies
            // on the next busy answer.
            if (e == EINTR) continue;
            if (e != EWOULDBLOCK) {
                error_ = e;
                return;
            }
            const Clock::time_point now = Clock::now();
            if (now >= end) {
                busy_ = true;
                return;
            }
            // Pauses grow as 1, 2, 4, 8 and 16 ms and then stay at 20 ms. The last pause is cut
            // short so the loop never sleeps past the deadline.
            std::this_thread::sleep_for(std::min<Clock::duration>(pause, end - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // True only when the lock was taken; in every other case error() gives the reason to throw.
    bool ok() const { return locked_; }
    // Why a change of the file cannot be made.
    ERegistryException error(const QString& file) const {
        // A lock held elsewhere until the deadline reads as a busy registry. Otherwise the saved
        // errno explains the failure, with its own text for ENOLCK.
        if (busy_)
            return ERegistryException(
                QStringLiteral("Rejestr jest zajęty przez inny program (%1).").arg(nativeName(file)));
        const QString reason =
            error_ == ENOLCK ? QStringLiteral("System plików nie obsługuje blokad") : SystemReason(error_);
        return ERegistryException(
            QStringLiteral("Nie można zablokować pliku rejestru %1: %2.").arg(nativeName(file), reason));
    }

private:
    int fd_ = -1;
    int error_ = 0;
    bool locked_ = false;
    bool busy_ = false;
};

bool fileIsReadOnly(const QString& path) {
    // Mode bits, not access(): the store honours a read-only file also for root.
    const QFileInfo fi(path);
    // Any write bit makes an existing file count as writable.
    if (fi.exists()) return !(fi.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // For a file not yet made, the folder's owner write bit decides. A folder that does not exist
    // yet counts as writable, since the lock creates it.
    const QFileInfo dir(fi.absolutePath());
    return dir.exists() && !(dir.permissions() & QFile::WriteOwner);
}

// The key under HKEY_CURRENT_USER whose value, read in SyncAutostart, drives the autostart entry.
const Bytes kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Counts bytes below 0x20 only; DEL (0x7F) does not count.
bool hasControl(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

// The registry's own limits on what one key or value may be called.
constexpr size_t kMaxKeyDepth = 512;
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

// Why a key path (below a root) cannot be stored; empty when it can.
QString keyPathProblem(std::string_view path, bool controls) {
    size_t depth = 0;
    size_t start = 0;
    // The "<=" lets the part after the last backslash be measured too. Empty parts from doubled or
    // trailing backslashes add no depth, so "A\\B" has a depth of 2.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        const size_t len = end - start;
        if (len > 0) {
            ++depth;
            if (len > kMaxKeyName) return QStringLiteral("nazwa klucza ma więcej niż %1 znaków").arg(kMaxKeyName);
        }
        start = end + 1;
    }
    if (depth > kMaxKeyDepth) return QStringLiteral("klucz ma więcej niż %1 poziomów").arg(kMaxKeyDepth);
    // Parse passes false, so a file that already holds such names can still be read; writes from
    // TRegistry pass true.
    if (controls && hasControl(path)) return QStringLiteral("nazwa zawiera znak sterujący");
    return {};
}

// The length is counted in bytes of the converted name, the form in which it is stored.
QString valueNameProblem(std::string_view name, bool controls) {
    if (name.size() > kMaxValueName) return QStringLiteral("nazwa wartości ma więcej niż %1 znaków").arg(kMaxValueName);
    if (controls && hasControl(name)) return QStringLiteral("nazwa zawiera znak sterujący");
    return {};
}

// For messages only: control bytes show as '?' so that a key name cannot break the message's line.
QString visible(std::string_view name) {
    Bytes b(name);
    for (char& c : b)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return fromCp1250(b);
}

// The parsed files, kept while a file stays the same file with the same
// size and modification time.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long sec = 0, nsec = 0;
    // All five fields must match, so a file replaced by rename gets a new inode and is parsed
    // again even with the same size and time.
    bool operator==(const FileStamp&) const = default;
};

// Takes the nanoseconds of the modification time, so two writes within one second still differ
// where the file system keeps nanoseconds.
FileStamp stampOf(const struct stat& st) {
    return FileStamp{st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec),
                     static_cast<long long>(st.st_mtim.tv_nsec)};
}

// The hive is shared and const, so a reader can keep using it after a later load or store replaces
// the cache entry.
struct CachedHive {
    FileStamp stamp;
    std::shared_ptr<const RegistryHive> hive;
};

// Guards both the hive cache and the set of cleaned files. It is never held during file input or
// output.
std::mutex cacheMutex;
std::map<QString, CachedHive>& hiveCache() {
    static std::map<QString, CachedHive> c;
    return c;
}

// One empty hive is shared by every load of a missing file; it never enters the cache, so a file
// that appears later is read at once.
std::shared_ptr<const RegistryHive> emptyHive() {
    static const auto e = std::make_shared<const RegistryHive>();
    return e;
}

} // namespace

// A linear search by sameName that returns the first match. An empty name is the key's default
// value, written as "@".
RegValue* RegKey::find(std::string_view name) {
    for (RegValue& v : values)
        if (sameName(v.name, name)) return &v;
    return nullptr;
}
// The const overload reuses the other one, which changes nothing.
const RegValue* RegKey::find(std::string_view name) const { return const_cast<RegKey*>(this)->find(name); }

// The map's key: normalised and ASCII upper-cased, so "Software\x" and "SOFTWARE\X\" name the same
// entry.
Bytes RegistryHive::fold(std::string_view path) {
    Bytes out = normalisePath(path);
    for (char& c : out) c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
    return out;
}

// An exact lookup of one entry. The root is found only if an entry with an empty path was created,
// as a "[ROOT]" section in the file does.
RegKey* RegistryHive::key(std::string_view path) {
    auto it = keys_.find(fold(path));
    return it == keys_.end() ? nullptr : &it->second;
}
const RegKey* RegistryHive::key(std::string_view path) const { return const_cast<RegistryHive*>(this)->key(path); }

// Makes each ancestor as well: "A\B\C" ensures "A", "A\B" and "A\B\C", and returns the deepest. An
// empty path ensures the root entry alone.
RegKey& RegistryHive::create(std::string_view path) {
    const Bytes norm = normalisePath(path);
    size_t pos = 0;
    RegKey* last = nullptr;
    while (true) {
        const size_t next = norm.find('\\', pos);
        const Bytes part = norm.substr(0, next);
        auto [it, inserted] = keys_.try_emplace(fold(part));
        // Only a new entry takes this spelling; an existing key keeps the spelling it was first
        // created with.
        if (inserted) it->second.path = part;
        last = &it->second;
        if (next == Bytes::npos) break;
        pos = next + 1;
    }
    return *last;
}

// Erases the key and every key below it. The character after the prefix must be a backslash, so
// removing "A" leaves "AB" alone.
bool RegistryHive::remove(std::string_view path) {
    const Bytes f = fold(path);
    // The root cannot be removed this way; the result is false and nothing changes.
    if (f.empty()) return false;
    bool any = false;
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == f ||
            (it->first.size() > f.size() && it->first.compare(0, f.size(), f) == 0 && it->first[f.size()] == '\\')) {
            it = keys_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

// Direct children only, in their stored spelling and without the parent part; "A\B\C" is not a
// child of "A".
std::vector<Bytes> RegistryHive::subkeys(std::string_view path) const {
    const Bytes f = fold(path);
    std::vector<Bytes> out;
    for (const auto& [k, v] : keys_) {
        // At the root every entry without a backslash is a child; the root's own empty entry is
        // skipped.
        if (f.empty()) {
            if (!k.empty() && k.find('\\') == Bytes::npos) out.push_back(v.path);
        } else if (k.size() > f.size() + 1 && k.compare(0, f.size(), f) == 0 && k[f.size()] == '\\' &&
                   k.find('\\', f.size() + 1) == Bytes::npos) {
            out.push_back(v.path.substr(v.path.rfind('\\') + 1));
        }
    }
    return out;
}

// Splits the text into lines, joins continued hex lines, checks the REGEDIT4 header, then reads
// key sections and their values into a new hive. Any ParseError comes out as ERegistryParseError.
RegistryHive RegistryHive::Parse(std::string_view text, const QString& fileName, const Bytes& rootName) {
    RegistryHive hive;
    const std::vector<Bytes> raw = LineList::Split(text);
    try {
        // Join continued lines (a trailing backslash), keeping the first line's number.
        std::vector<std::pair<int, Bytes>> lines;
        for (size_t i = 0; i < raw.size(); ++i) {
            Bytes l = raw[i];
            const int number = static_cast<int>(i) + 1;
            const size_t lead = l.find_first_not_of(" \t");
            const bool comment = lead != Bytes::npos && l[lead] == ';';
            while (!comment && !l.empty() && l.back() == '\\' && i + 1 < raw.size() && l.find('=') != Bytes::npos &&
                   l.find("hex") != Bytes::npos) {
                l.pop_back();
                Bytes nextLine = raw[++i];
                size_t s = nextLine.find_first_not_of(" \t");
                l += s == Bytes::npos ? Bytes() : nextLine.substr(s);
            }
            lines.emplace_back(number, l);
        }
        // Leading blank lines are skipped; an empty file, or one of blank lines only, gives an
        // empty hive.
        size_t first = 0;
        while (first < lines.size() && lines[first].second.find_first_not_of(" \t") == Bytes::npos) ++first;
        if (first == lines.size()) return hive;
        // The header line is compared as it stands, without trimming blanks.
        if (lines[first].second != "REGEDIT4")
            throw ParseError{lines[first].first, QStringLiteral("plik nie zaczyna się od REGEDIT4")};
        RegKey* current = nullptr;
        for (size_t i = first + 1; i < lines.size(); ++i) {
            const int n = lines[i].first;
            std::string_view l = lines[i].second;
            while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
            while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
            if (l.empty() || l.front() == ';') continue;
            // A key line must end in "]". Deletion lines, "[-...]", are refused rather than
            // applied.
            if (l.front() == '[') {
                if (l.back() != ']') throw ParseError{n, QStringLiteral("wiersz klucza nie kończy się znakiem ]")};
                std::string_view path = l.substr(1, l.size() - 2);
                if (!path.empty() && path.front() == '-')
                    throw ParseError{n, QStringLiteral("usuwanie kluczy nie jest obsługiwane")};
                // The root name must match without regard to ASCII case and be followed by a
                // backslash or by the end. So "[hkey_current_user\Software]" is accepted for
                // HKEY_CURRENT_USER, and "[HKEY_CURRENT_USERX]" is refused.
                if (!sameName(path.substr(0, rootName.size()), rootName) ||
                    (path.size() > rootName.size() && path[rootName.size()] != '\\'))
                    throw ParseError{n, QStringLiteral("klucz nie należy do %1").arg(QString::fromLatin1(rootName))};
                // Strips the root name and its backslash; "[HKEY_CURRENT_USER]" alone leaves an
                // empty path, the root entry.
                path.remove_prefix(std::min(path.size(), rootName.size() + 1));
                // Depth and part lengths are checked, but control characters are allowed on
                // reading.
                const QString problem = keyPathProblem(path, false);
                if (!problem.isEmpty()) throw ParseError{n, problem};
                current = &hive.create(path);
                continue;
            }
            // A value line before any key section has no key to go to.
            if (!current) throw ParseError{n, QStringLiteral("wartość stoi przed pierwszym kluczem")};
            RegValue v;
            size_t pos = 0;
            // "@" is the default value and gets an empty name, the same name that "" gives.
            if (l.front() == '@') pos = 1;
            else v.name = parseQuoted(l, pos, n);
            if (const QString problem = valueNameProblem(v.name, false); !problem.isEmpty())
                throw ParseError{n, problem};
            if (pos >= l.size() || l[pos] != '=') throw ParseError{n, QStringLiteral("brak znaku =")};
            std::string_view data = l.substr(pos + 1);
            if (!data.empty() && data.front() == '"') {
                size_t p = 0;
                v.type = REG_SZ;
                v.data = parseQuoted(data, p, n);
                // Blanks after the closing quote were trimmed before, so only other characters
                // there are an error.
                if (p != data.size()) throw ParseError{n, QStringLiteral("tekst za zamykającym cudzysłowem")};
            } else if (data.substr(0, 6) == "dword:") {
                const std::string_view hex = data.substr(6);
                if (hex.empty() || hex.size() > 8) throw ParseError{n, QStringLiteral("błędna wartość dword")};
                std::uint32_t x = 0;
                for (char c : hex) {
                    int d;
                    if (c >= '0' && c <= '9') d = c - '0';
                    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
                    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
                    else throw ParseError{n, QStringLiteral("błędna wartość dword")};
                    x = x * 16 + static_cast<std::uint32_t>(d);
                }
                v.type = REG_DWORD;
                // The four bytes are in the host's byte order, the same order in which ReadInteger
                // and Serialize read them back.
                v.data.assign(reinterpret_cast<const char*>(&x), 4);
            } else if (data.substr(0, 4) == "hex:") {
                v.type = REG_BINARY;
                v.data = parseHex(data.substr(4), n);
            } else if (data.substr(0, 4) == "hex(") {
                const size_t close = data.find("):");
                if (close == std::string_view::npos) throw ParseError{n, QStringLiteral("błędna wartość hex(typ)")};
                bool ok = false;
                v.type = QByteArray(data.data() + 4, static_cast<qsizetype>(close - 4)).toUInt(&ok, 16);
                if (!ok) throw ParseError{n, QStringLiteral("błędna wartość hex(typ)")};
                v.data = parseHex(data.substr(close + 2), n);
                // Only one terminating zero is dropped, which Serialize adds back, so text
                // round-trips unchanged.
                if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !v.data.empty() && v.data.back() == '\0')
                    v.data.pop_back();
            } else {
                throw ParseError{n, QStringLiteral("nieznany rodzaj danych")};
            }
            // A name given twice keeps its first place in the key and takes the last data.
            if (RegValue* old = current->find(v.name)) *old = std::move(v);
            else current->values.push_back(std::move(v));
        }
    } catch (const ParseError& e) {
        // Only ParseError is translated; exceptions of any other kind pass through unchanged.
        throw ERegistryParseError(
            QStringLiteral("Plik rejestru %1 nie jest poprawnym tekstem REGEDIT4 (wiersz %2: %3).")
                .arg(QDir::toNativeSeparators(fileName))
                .arg(e.line)
                .arg(e.what));
    }
    return hive;
}

// Writes CRLF lines, one section for each key entry, so that a key without values also survives a
// save. Each value takes the form Parse reads back to the same type and data.
Bytes RegistryHive::Serialize(const Bytes& rootName) const {
    Bytes out = "REGEDIT4\r\n";
    for (const auto& [k, key] : keys_) {
        // The root entry, with its empty path, is written as the bare root name.
        out += "\r\n[" + rootName + (key.path.empty() ? Bytes() : "\\" + key.path) + "]\r\n";
        for (const RegValue& v : key.values) {
            out += v.name.empty() ? Bytes("@") : quote(v.name);
            out += '=';
            // A text with a line break would split its line: it goes as hex(1).
            if (v.type == REG_SZ && v.data.find_first_of("\r\n") == Bytes::npos) {
                out += quote(v.data);
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                std::uint32_t x;
                std::memcpy(&x, v.data.data(), 4);
                // Eight lowercase, zero-padded digits, so 10 is written as "dword:0000000a".
                out += QStringLiteral("dword:%1").arg(x, 8, 16, QLatin1Char('0')).toStdString();
            } else if (v.type == REG_BINARY) {
                out += "hex:" + hexList(v.data);
            } else {
                // This covers any other type, and also strings holding CR or LF, which become
                // hex(1) or hex(2) lines.
                Bytes d = v.data;
                // Restores the terminating zero that Parse dropped from the hex form of a string.
                if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) d.push_back('\0');
                out += QStringLiteral("hex(%1):").arg(v.type, 0, 16).toStdString() + hexList(d);
            }
            out += "\r\n";
        }
    }
    return out;
}

// REGISTRY_STORE_DIR overrides everything; otherwise the folder is "winreg" under XDG_CONFIG_HOME
// or, without it, under ~/.config. An empty variable counts as unset.
QString RegistryStore::Directory() {
    const QByteArray env = qgetenv("REGISTRY_STORE_DIR");
    if (!env.isEmpty()) return QFile::decodeName(env);
    QByteArray cfg = qgetenv("XDG_CONFIG_HOME");
    const QString base = cfg.isEmpty() ? HomeFolder() + QStringLiteral("/.config") : QFile::decodeName(cfg);
    return base + QStringLiteral("/winreg");
}

// The five roots the store serves; every TRegistry method gives up on any other, and so does
// Update.
bool RegistryStore::Known(HKEY root) {
    return root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE || root == HKEY_USERS ||
           root == HKEY_CURRENT_CONFIG;
}

QString RegistryStore::FileFor(HKEY root) { return Directory() + QLatin1Char('/') + storeFileName(root); }

// HKEY_CLASSES_ROOT is seen as SOFTWARE\Classes inside the HKEY_LOCAL_MACHINE file; the other
// roots have no prefix.
Bytes RegistryStore::PrefixFor(HKEY root) { return root == HKEY_CLASSES_ROOT ? Bytes("SOFTWARE\\Classes") : Bytes(); }

// Must stay in step with storeFileName: the classes root shares the HKEY_LOCAL_MACHINE name, which
// the file's section lines must carry.
Bytes RegistryStore::RootNameFor(HKEY root) {
    return root == HKEY_CURRENT_USER     ? "HKEY_CURRENT_USER"
           : root == HKEY_USERS          ? "HKEY_USERS"
           : root == HKEY_CURRENT_CONFIG ? "HKEY_CURRENT_CONFIG"
                                         : "HKEY_LOCAL_MACHINE";
}

// Checks only the file's mode bits, not whether the lock can be had.
bool RegistryStore::Writable(HKEY root) { return Known(root) && !fileIsReadOnly(FileFor(root)); }

namespace {

// The files whose save leftovers were handled in this process, guarded by cacheMutex.
std::set<QString>& cleanedFiles() {
    static std::set<QString> c;
    return c;
}

bool cleaned(const QString& file) {
    std::lock_guard<std::mutex> g(cacheMutex);
    return cleanedFiles().count(file) != 0;
}

// Once per file and process: what a killed save left beside the file goes:
// beside the store's file, the autostart entry (written under the lock)
// and the stock icon library in the store's system folder. Writers save
// only under the lock, so with the lock held no save is under way.
void removeLeftoversOnce(const QString& file, bool locked) {
    const QString files[] = {file, RegistryStore::AutostartEntryPath(),
                             SystemFolder() + QLatin1Char('/') + StockShellLibraryName()};
    // The fast path: once all three are handled, no lock is touched again.
    bool done = true;
    for (const QString& f : files) done = done && cleaned(f);
    if (done) return;
    std::optional<StoreLock> lock;
    if (!locked) {
        // Without the store folder there is nothing to clean, and making the lock would create the
        // folder.
        if (!QFileInfo(QFileInfo(file).absolutePath()).isDir()) return;
        // A read does not wait: while a writer holds the lock the next read tries again.
        lock.emplace(RegistryStore::Directory(), 0);
        if (!lock->ok()) {
            qCDebug(lcRegistry) << "leftovers not removed now:" << lock->error(file).Message;
            return;
        }
    }
    for (const QString& f : files) {
        {
            std::lock_guard<std::mutex> g(cacheMutex);
            // Each file is marked before RemoveSaveLeftovers runs, so it is handled at most once
            // per process, and the mutex is not held during the removal.
            if (!cleanedFiles().insert(f).second) continue;
        }
        RemoveSaveLeftovers(f);
    }
}

// Returns the cached hive if the opened file's stamp matches; otherwise reads the whole file,
// parses it and caches the result only when it stayed unchanged.
std::shared_ptr<const RegistryHive> loadHive(HKEY root) {
    using S = RegistryStore;
    const QString file = S::FileFor(root);
    InputFile in;
    if (!in.Open(file)) {
        // A missing file is an empty root, not an error.
        if (in.Missing()) return emptyHive();
        throw ERegistryException(
            QStringLiteral("Nie można odczytać pliku rejestru %1: %2.").arg(nativeName(file), in.Reason()));
    }
    struct stat st {};
    const QByteArray name = QFile::encodeName(file);
    // The stamp of the file that was opened, whatever the path names by now.
    if (::fstat(in.Descriptor(), &st) != 0)
        throw ERegistryException(
            QStringLiteral("Nie można odczytać pliku rejestru %1: %2.").arg(nativeName(file), SystemReason(errno)));
    // The cache is checked with the stamp of the opened descriptor, so a rename between open and
    // check cannot pair new contents with an old hive.
    const FileStamp stamp = stampOf(st);
    {
        std::lock_guard<std::mutex> g(cacheMutex);
        auto it = hiveCache().find(file);
        if (it != hiveCache().end() && it->second.stamp == stamp) return it->second.hive;
    }
    Bytes data;
    // Reads in pieces of 64 KiB on the stack until Read returns 0.
    char piece[1 << 16];
    for (;;) {
        const long long n = in.Read(piece, sizeof piece);
        if (n < 0)
            throw ERegistryException(
                QStringLiteral("Nie można odczytać pliku rejestru %1: %2.").arg(nativeName(file), in.Reason()));
        if (n == 0) break;
        data.append(piece, static_cast<size_t>(n));
    }
    auto hive = std::make_shared<const RegistryHive>(RegistryHive::Parse(data, file, S::RootNameFor(root)));
    // Only a file that did not change while it was read, and that the path
    // still names, is kept.
    struct stat after {};
    // If the path now names another file, or the size read differs from the size stamped, the hive
    // is still returned but not cached, so the next load parses the file again.
    if (::stat(name.constData(), &after) == 0 && stampOf(after) == stamp &&
        static_cast<size_t>(st.st_size) == data.size()) {
        std::lock_guard<std::mutex> g(cacheMutex);
        hiveCache()[file] = CachedHive{stamp, hive};
    }
    return hive;
}

} // namespace

// Each read first tries, without waiting, to remove save leftovers once.
std::shared_ptr<const RegistryHive> RegistryStore::Load(HKEY root) {
    removeLeftoversOnce(FileFor(root), false);
    return loadHive(root);
}

// A copy of the shared hive that the caller may change.
RegistryHive RegistryStore::Read(HKEY root) { return *Load(root); }

// Returns false for an unknown root or when the change reports no change; then nothing is written.
// Errors of locking, the read-only check and saving are thrown as ERegistryException.
bool RegistryStore::Update(HKEY root, const std::function<bool(RegistryHive&)>& change) {
    if (!Known(root)) return false;
    const QString file = FileFor(root);
    // Writers wait up to the set lock wait, so two programs cannot interleave their
    // read-change-save steps.
    StoreLock lock(Directory(), lockWaitMs);
    if (!lock.ok()) throw lock.error(file);
    removeLeftoversOnce(file, true);
    // The file is read again under the lock, so the change applies to what other writers stored;
    // the cache serves only if the stamp still matches.
    RegistryHive hive = *loadHive(root);
    // A change that reports nothing to do succeeds quietly, even on a read-only file.
    if (!change(hive)) return false;
    // Checked after the change and before saving, with the same mode-bit rule as Writable.
    if (fileIsReadOnly(file))
        throw ERegistryException(QStringLiteral("Plik rejestru %1 jest tylko do odczytu.").arg(nativeName(file)));
    try {
        // Readers in other programs take no lock and rely on the rename.
        SaveBytesAtomic(file, hive.Serialize(RootNameFor(root)), InPlace::Refused);
    } catch (const Exception& e) {
        // A save error keeps its message but becomes a registry exception.
        throw ERegistryException(e.Message);
    }
    // The saved hive is cached with the new file's stamp, so the next load does not parse what was
    // just written. If stat fails, it is simply parsed again.
    const auto stored = std::make_shared<const RegistryHive>(std::move(hive));
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        std::lock_guard<std::mutex> g(cacheMutex);
        hiveCache()[file] = CachedHive{stampOf(st), stored};
    }
    // Runs while the lock is still held, as does the autostart sync below.
    if (void (*hook)() = afterStoreHook.load()) hook();
    // Only HKEY_CURRENT_USER holds the Run key that drives the autostart entry.
    if (root == HKEY_CURRENT_USER) SyncAutostart(*stored);
    return true;
}

// Each setter takes effect with the next lock taken.
void RegistryStore::SetLockWait(int milliseconds) { lockWaitMs = milliseconds; }
void RegistryStore::SetLockCall(int (*call)(int, int)) { lockCall = call; }
void RegistryStore::SetAfterStoreHook(void (*hook)()) { afterStoreHook = hook; }

// Uses the same config base as Directory, but REGISTRY_STORE_DIR does not move this file.
QString RegistryStore::AutostartEntryPath() {
    QByteArray cfg = qgetenv("XDG_CONFIG_HOME");
    const QString base = cfg.isEmpty() ? HomeFolder() + QStringLiteral("/.config") : QFile::decodeName(cfg);
    return base + QStringLiteral("/autostart/Kestrova.desktop");
}

std::optional<QString> RegistryStore::DesktopExecQuote(const QString& path) {
    // Quoting rules of the desktop entry format: a reserved character makes
    // the argument quoted, and inside quotes ", `, $ and \ take a backslash.
    // The whole key value is then a string value, whose own escape doubles
    // every backslash; "%" is doubled as field codes require. A string
    // value holds no control character: newline, tab and carriage return
    // have escapes, the others cannot be written at all.
    for (QChar c : path)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t') && c != QLatin1Char('\r')) ||
            c.unicode() == 0x7F)
            return std::nullopt;
    // A carriage return is quoted too, so that no reader splits the path at it.
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    // An empty path is quoted as "" so that it stays an argument. For example, the path C:\x is
    // quoted to "C:\\x", and the string escape below then doubles each backslash again, giving
    // four.
    bool needs = path.isEmpty();
    for (QChar c : path)
        if (reserved.contains(c)) needs = true;
    QString arg;
    if (needs) {
        arg = QStringLiteral("\"");
        for (QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = path;
    }
    // The escape of the whole value: "/opt/a b/run%" becomes "/opt/a b/run%%" inside its quotes,
    // and a newline becomes "\n".
    QString out;
    for (QChar c : arg) {
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('%')) out += QStringLiteral("%%");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t')) out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else out += c;
    }
    return out;
}

// Writes the autostart entry when the Run key holds a text value with that name, and removes the
// entry when it does not. The name is matched case-insensitively, and REG_EXPAND_SZ text is
// written as it stands.
void RegistryStore::SyncAutostart(const RegistryHive& hive) {
    const QString entry = AutostartEntryPath();
    const RegKey* run = hive.key(kRunKey);
    const RegValue* v = run ? run->find("Kestrova") : nullptr;
    std::optional<QString> exec;
    // Values of any other type count as no value, and the entry is removed.
    if (v && (v->type == REG_SZ || v->type == REG_EXPAND_SZ)) {
        exec = DesktopExecQuote(fromCp1250(v->data));
        if (!exec) qCDebug(lcRegistry) << "the Run value holds a control character; no autostart entry for it";
    }
    if (!exec) {
        // Only our own entry is removed.
        auto old = ReadBytes(entry);
        QString reason;
        // A file at that path without the marker line is left alone; a failed removal is only
        // logged.
        if (old && old->find("X-Registry-Run-Value=Kestrova") != Bytes::npos && !DeleteFile(entry, &reason))
            qCDebug(lcRegistry) << "autostart entry not removed:" << nativeName(entry) << reason;
        return;
    }
    const QString text =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Kestrova\nExec=%1\nIcon=kestrova\nTerminal=false\n"
                       "X-GNOME-Autostart-enabled=true\nX-Registry-Run-Value=Kestrova\n")
            .arg(*exec);
    const QByteArray utf8 = text.toUtf8();
    auto old = ReadBytes(entry);
    // An entry with the same bytes is not rewritten, so stores that do not touch the Run value
    // cost only a read.
    if (old && *old == Bytes(utf8.constData(), static_cast<size_t>(utf8.size()))) return;
    // Makes the autostart folder, which a fresh desktop may lack.
    QDir().mkpath(QFileInfo(entry).absolutePath());
    try {
        // Written with the default in-place setting of SaveBytesAtomic, unlike the store's own
        // files.
        SaveBytesAtomic(entry, Bytes(utf8.constData(), static_cast<size_t>(utf8.size())));
    } catch (const Exception& e) {
        // The registry value is stored; a desktop without a writable
        // autostart folder just does not start the program by itself.
        qCDebug(lcRegistry) << "autostart entry not written:" << e.Message;
    }
}

// Saves another file under the store's lock; removeLeftoversOnce relies on every such save holding
// this lock.
void RegistryStore::SaveUnderLock(const QString& path, const Bytes& data) {
    StoreLock lock(Directory(), lockWaitMs);
    if (!lock.ok()) throw lock.error(path);
    SaveBytesAtomic(path, data, InPlace::Refused);
}

// Brings the autostart entry in line with the stored file outside any change. Every error is
// logged, not thrown.
void RegistryStore::SyncAutostart() {
    const QString file = FileFor(HKEY_CURRENT_USER);
    try {
        // No store yet: no Run value, and no folder made just to say so.
        if (!QFileInfo(Directory()).isDir()) {
            SyncAutostart(RegistryHive());
            return;
        }
        // Under the writers' lock, so a store under way cannot change the file between the read
        // and the entry's write.
        StoreLock lock(Directory(), lockWaitMs);
        if (!lock.ok()) throw lock.error(file);
        removeLeftoversOnce(file, true);
        // The entry follows the file as it is now, read through the cache.
        SyncAutostart(*loadHive(HKEY_CURRENT_USER));
    } catch (const Exception& e) {
        qCDebug(lcRegistry) << "autostart entry not brought in line:" << e.Message;
    }
}

// ---- TRegistry ----

namespace {
// Fills %1 of a Latin-1 format with the name.
QString regError(const char* fmt, const QString& name) { return QString::fromLatin1(fmt).arg(name); }
} // namespace

// A leading backslash makes the name absolute; otherwise it is taken below the open key. The
// root's prefix then goes in front. With HKEY_CLASSES_ROOT, open key "A" and name "B", the result
// is "SOFTWARE\Classes\A\B".
Bytes TRegistry::resolve(const QString& key) const {
    Bytes k = toCp1250(key);
    Bytes rel;
    // Normalising also removes that leading backslash, so "\A" gives "A".
    if (!k.empty() && k.front() == '\\') rel = normalisePath(k);
    else if (open_ && !current_.isEmpty()) rel = normalisePath(toCp1250(current_) + "\\" + k);
    else rel = normalisePath(k);
    // current_ holds paths without the prefix, so the prefix is added here on every call.
    const Bytes prefix = RegistryStore::PrefixFor(RootKey);
    if (prefix.empty()) return rel;
    return rel.empty() ? prefix : prefix + "\\" + rel;
}

// Opens an existing key or, with canCreate, creates it under the lock. On success the key becomes
// the base for names that follow. It returns false for an unknown root, a missing key, a root that
// is not writable, or a store error; parse errors propagate.
bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    if (!RegistryStore::Known(RootKey)) return false;
    const Bytes full = resolve(key);
    const Bytes prefix = RegistryStore::PrefixFor(RootKey);
    // Strips the prefix and its backslash for current_; the prefix itself gives an empty current_.
    const Bytes rel = prefix.empty() ? full : (full.size() > prefix.size() ? full.substr(prefix.size() + 1) : Bytes());
    const auto hive = RegistryStore::Load(RootKey);
    // A root without a prefix always exists, even when its file has no root section.
    const bool exists = full.empty() || hive->key(full) != nullptr;
    if (canCreate) {
        // Creating asks for write access to the root, also when the key exists.
        if (!RegistryStore::Writable(RootKey)) return false;
        if (!exists) {
            // Control characters are refused only for keys about to be made; an existing key with
            // them can still be opened.
            const QString problem = keyPathProblem(full, true);
            if (!problem.isEmpty())
                throw ERegistryException(
                    QStringLiteral("Nie można utworzyć klucza rejestru %1: %2.").arg(visible(full), problem));
            try {
                // The lambda checks again under the lock, since another writer may have created
                // the key meanwhile; then nothing is saved, and the key is opened all the same.
                RegistryStore::Update(RootKey, [&](RegistryHive& h) {
                    if (h.key(full)) return false;
                    h.create(full);
                    return true;
                });
            } catch (const ERegistryParseError&) {
                throw;
            } catch (const ERegistryException& e) {
                qCDebug(lcRegistry) << "key not created:" << e.Message;
                return false;
            }
        }
    } else if (!exists) {
        return false;
    }
    // The key counts as writable because canCreate was given or the key exists; writes still check
    // the file's mode bits.
    open_ = true;
    readOnly_ = false;
    current_ = fromCp1250(rel);
    return true;
}

// Like OpenKey without creating; readOnly_ then makes DeleteValue return false and WriteRaw throw.
bool TRegistry::OpenKeyReadOnly(const QString& key) {
    if (!RegistryStore::Known(RootKey)) return false;
    const Bytes full = resolve(key);
    const auto hive = RegistryStore::Load(RootKey);
    if (!full.empty() && !hive->key(full)) return false;
    const Bytes prefix = RegistryStore::PrefixFor(RootKey);
    open_ = true;
    readOnly_ = true;
    // current_ is the resolved path without the prefix, as OpenKey keeps it.
    current_ =
        fromCp1250(prefix.empty() ? full : (full.size() > prefix.size() ? full.substr(prefix.size() + 1) : Bytes()));
    return true;
}

// Later relative names resolve from the root again.
void TRegistry::CloseKey() {
    open_ = false;
    readOnly_ = false;
    current_.clear();
}

// Resolves against the open key, but leaves the open key unchanged.
bool TRegistry::KeyExists(const QString& key) const {
    if (!RegistryStore::Known(RootKey)) return false;
    const Bytes full = resolve(key);
    return full.empty() || RegistryStore::Load(RootKey)->key(full) != nullptr;
}

// Deletes the key and everything below it under the lock. It returns false for a missing key and
// for a store error, which is logged.
bool TRegistry::DeleteKey(const QString& key) {
    if (!RegistryStore::Known(RootKey)) return false;
    const Bytes full = resolve(key);
    // An empty resolved path, the root of a root without a prefix, is refused, as is a root whose
    // file is read-only.
    if (full.empty() || !RegistryStore::Writable(RootKey)) return false;
    try {
        return RegistryStore::Update(RootKey, [&](RegistryHive& h) { return h.remove(full); });
    } catch (const ERegistryException& e) {
        qCDebug(lcRegistry) << "key not deleted:" << e.Message;
        return false;
    }
}

// The direct children of the open key; empty when no key is open or the open key has vanished.
QStringList TRegistry::GetKeyNames() const {
    QStringList out;
    if (!open_) return out;
    for (const Bytes& b : RegistryStore::Load(RootKey)->subkeys(resolve(QString()))) out << fromCp1250(b);
    return out;
}

// Builds the whole list only to test it, so each call loads the hive again.
bool TRegistry::HasSubKeys() const { return !GetKeyNames().isEmpty(); }

// Looks up a value of the open key. The returned pointer points into the hive that holder keeps
// alive, so it is valid only while holder lives.
const RegValue* TRegistry::value(const QString& name, std::shared_ptr<const RegistryHive>& holder) const {
    if (!open_) return nullptr;
    holder = RegistryStore::Load(RootKey);
    const RegKey* k = holder->key(resolve(QString()));
    return k ? k->find(toCp1250(name)) : nullptr;
}

bool TRegistry::ValueExists(const QString& name) const {
    std::shared_ptr<const RegistryHive> h;
    return value(name, h) != nullptr;
}

std::uint32_t TRegistry::GetRawType(const QString& name) const {
    std::shared_ptr<const RegistryHive> h;
    const RegValue* v = value(name, h);
    return v ? v->type : REG_NONE;
}

TRegDataType TRegistry::GetDataType(const QString& name) const {
    switch (GetRawType(name)) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
    }
}

// Returns -1 for a missing value.
int TRegistry::GetDataSize(const QString& name) const {
    std::shared_ptr<const RegistryHive> h;
    const RegValue* v = value(name, h);
    if (!v) return -1;
    // Strings count their terminating zero, as the system reports them.
    const bool text = v->type == REG_SZ || v->type == REG_EXPAND_SZ;
    // "abc" as REG_SZ reports 4.
    return static_cast<int>(v->data.size()) + (text ? 1 : 0);
}

QStringList TRegistry::GetValueNames() const {
    QStringList out;
    std::shared_ptr<const RegistryHive> h;
    if (!open_) return out;
    h = RegistryStore::Load(RootKey);
    if (const RegKey* k = h->key(resolve(QString())))
        for (const RegValue& v : k->values) out << fromCp1250(v.name);
    return out;
}

// Removes the first value whose name matches case-insensitively; false when the key or value is
// missing.
bool TRegistry::DeleteValue(const QString& name) {
    if (!open_ || readOnly_ || !RegistryStore::Writable(RootKey)) return false;
    const Bytes path = resolve(QString());
    const Bytes n = toCp1250(name);
    try {
        return RegistryStore::Update(RootKey, [&](RegistryHive& h) {
            RegKey* k = h.key(path);
            if (!k) return false;
            // Stops at the first match, which is the one find would return.
            for (auto it = k->values.begin(); it != k->values.end(); ++it)
                if (sameName(it->name, n)) {
                    k->values.erase(it);
                    return true;
                }
            return false;
        });
    } catch (const ERegistryException& e) {
        qCDebug(lcRegistry) << "value not deleted:" << e.Message;
        return false;
    }
}

QString TRegistry::ReadString(const QString& name) const {
    std::shared_ptr<const RegistryHive> h;
    const RegValue* v = value(name, h);
    // A missing value reads as an empty string, not an error.
    if (!v) return QString();
    if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
        throw ERegistryException(regError("Invalid data type for '%1'", name));
    return fromCp1250(v->data);
}

// A missing value throws here, unlike ReadString.
int TRegistry::ReadInteger(const QString& name) const {
    std::shared_ptr<const RegistryHive> h;
    const RegValue* v = value(name, h);
    if (!v) throw ERegistryException(QStringLiteral("Nie można odczytać danych wartości '%1'").arg(name));
    if (v->type != REG_DWORD || v->data.size() != 4)
        throw ERegistryException(regError("Invalid data type for '%1'", name));
    // The four bytes are read as a signed number in host order, so a stored ffffffff gives -1.
    std::int32_t x;
    std::memcpy(&x, v->data.data(), 4);
    return x;
}

// Copies the data and returns its size; a missing value gives 0.
int TRegistry::ReadBinaryData(const QString& name, void* buffer, int bufSize) const {
    std::shared_ptr<const RegistryHive> h;
    const RegValue* v = value(name, h);
    if (!v) return 0;
    const int size = static_cast<int>(v->data.size());
    // Every type other than the two text types and DWORD counts as binary.
    const bool binaryLike =
        v->type == REG_BINARY || (v->type != REG_SZ && v->type != REG_EXPAND_SZ && v->type != REG_DWORD);
    // A buffer that is too small throws rather than truncating; with empty data, nothing is
    // copied.
    if (!binaryLike || size > bufSize) throw ERegistryException(regError("Invalid data type for '%1'", name));
    if (size) std::memcpy(buffer, v->data.data(), static_cast<size_t>(size));
    return size;
}

// Any type, raw; a missing value gives empty bytes.
Bytes TRegistry::ReadRaw(const QString& name) const {
    std::shared_ptr<const RegistryHive> h;
    const RegValue* v = value(name, h);
    return v ? v->data : Bytes();
}

// Sets a value of the open key under the lock, replacing one of the same name. Any failure other
// than a parse error throws ERegistryException with the registry's own message.
void TRegistry::WriteRaw(const QString& name, std::uint32_t type, const Bytes& data) {
    const QString failed = regError("Failed to set data for '%1'", name);
    // A read-only open, no open key, or a read-only file fails before the lock is taken.
    if (!open_ || readOnly_ || !RegistryStore::Writable(RootKey)) throw ERegistryException(failed);
    const Bytes path = resolve(QString());
    const Bytes n = toCp1250(name);
    // A name the store cannot hold on one line is refused before the file is touched.
    if (!valueNameProblem(n, true).isEmpty() || !keyPathProblem(path, true).isEmpty()) throw ERegistryException(failed);
    try {
        RegistryStore::Update(RootKey, [&](RegistryHive& h) {
            RegKey* k = h.key(path);
            if (!k) k = &h.create(path); // the open key was removed meanwhile
            // A same-named value keeps its stored spelling and its place; only type and data
            // change.
            if (RegValue* old = k->find(n)) {
                old->type = type;
                old->data = data;
            } else {
                k->values.push_back(RegValue{n, type, data});
            }
            return true;
        });
    } catch (const ERegistryParseError&) {
        throw;
    } catch (const ERegistryException& e) {
        // The platform's own text stays with the log; the program sees the registry's.
        qCDebug(lcRegistry) << "value not written:" << e.Message;
        // The store's own text stays in the log; the caller gets the message made from the value's
        // name.
        throw ERegistryException(failed);
    }
}

void TRegistry::WriteString(const QString& name, const QString& value) { WriteRaw(name, REG_SZ, toCp1250(value)); }
void TRegistry::WriteExpandString(const QString& name, const QString& value) {
    WriteRaw(name, REG_EXPAND_SZ, toCp1250(value));
}

// Four bytes in host order, the layout that ReadInteger and Serialize expect.
void TRegistry::WriteInteger(const QString& name, int value) {
    Bytes d(4, '\0');
    std::memcpy(d.data(), &value, 4);
    WriteRaw(name, REG_DWORD, d);
}

void TRegistry::WriteBinaryData(const QString& name, const void* buffer, int size) {
    // A negative size stores empty data.
    WriteRaw(name, REG_BINARY, Bytes(static_cast<const char*>(buffer), static_cast<size_t>(std::max(size, 0))));
}

} // namespace plat
