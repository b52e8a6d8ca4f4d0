#include "files.h"

#include "exceptions.h"
#include "logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The reason of a failed save: the error number left by the failing call,
// else what the file object says of its kind.
QString saveReason(const QSaveFile& f, int err) {
    if (err) return SystemReason(err);
    switch (f.error()) {
    case QFileDevice::ResourceError: return SystemReason(ENOSPC);
    case QFileDevice::PermissionsError: return SystemReason(EACCES);
    case QFileDevice::RenameError: return QStringLiteral("nie można zastąpić pliku");
    case QFileDevice::OpenError: return QStringLiteral("nie można otworzyć pliku tymczasowego");
    default: return QStringLiteral("błąd zapisu");
    }
}

EFCreateError saveError(const QString& path, const QSaveFile& f, int err) {
    return EFCreateError(CannotCreateText(path, saveReason(f, err)));
}

QString joined(const QString& what, const QString& path, const QString& reason) {
    QString t = what;
    if (!path.isEmpty()) t += QLatin1Char(' ') + native(path);
    if (!reason.isEmpty()) t += QStringLiteral(": ") + reason;
    return t + QLatin1Char('.');
}

// A line of a line-based file never holds a line end of its own, or the
// record would split on the next read: a stray CR or LF becomes a blank,
// byte for byte, so fixed-width records keep their length.
void appendLine(Bytes& out, const Bytes& line) {
    const size_t from = out.size();
    out += line;
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    out += "\r\n";
}

bool saveLeftover(const QString& name, const QString& base) {
    // QSaveFile's temporary: the file's name, ".", six letters or digits.
    if (name.size() != base.size() + 7 || !name.startsWith(base) || name[base.size()] != QLatin1Char('.')) return false;
    for (qsizetype i = base.size() + 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
    }
    return true;
}

} // namespace

QString SystemReason(int e) {
    switch (e) {
    case ENOSPC: return QStringLiteral("Brak miejsca na dysku");
    case EDQUOT: return QStringLiteral("Przekroczony przydział miejsca na dysku");
    case EFBIG: return QStringLiteral("Plik jest za duży");
    case ENOENT: return QStringLiteral("Nie ma takiego pliku ani katalogu");
    case ENOTDIR: return QStringLiteral("Część ścieżki nie jest katalogiem");
    case EISDIR: return QStringLiteral("To jest katalog");
    case EACCES:
    case EPERM: return QStringLiteral("Brak dostępu");
    case EROFS: return QStringLiteral("System plików jest tylko do odczytu");
    case EEXIST: return QStringLiteral("Plik już istnieje");
    case EIO: return QStringLiteral("Błąd wejścia-wyjścia");
    case EMFILE:
    case ENFILE: return QStringLiteral("Za dużo otwartych plików");
    case ENAMETOOLONG: return QStringLiteral("Za długa nazwa pliku");
    case ELOOP: return QStringLiteral("Za dużo dowiązań symbolicznych");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("Plik jest zajęty");
    case ENXIO:
    case ENODEV: return QStringLiteral("Brak takiego urządzenia");
    case EAGAIN: return QStringLiteral("Zasób chwilowo niedostępny");
    case EINVAL: return QStringLiteral("Nieprawidłowy argument");
    case ENOMEM: return QStringLiteral("Brak pamięci");
    case EXDEV: return QStringLiteral("Plik leży na innym urządzeniu");
    case EINTR: return QStringLiteral("Przerwane wywołanie systemowe");
    default: return QStringLiteral("Błąd systemu nr %1").arg(e);
    }
}

QString CannotOpenText(const QString& path, const QString& reason) {
    return joined(QStringLiteral("Nie można otworzyć pliku"), path, reason);
}

QString CannotCreateText(const QString& path, const QString& reason) {
    return joined(QStringLiteral("Nie można utworzyć pliku"), path, reason);
}

QString CannotDeleteText(const QString& path, const QString& reason) {
    return joined(QStringLiteral("Nie można usunąć pliku"), path, reason);
}

namespace {

// Hands the content to the file, a piece at a time; raises on a failed write.
using PutPiece = std::function<void(const char* data, std::size_t size)>;
using Content = std::function<void(const PutPiece& put)>;

EFCreateError createError(const QString& path, const QString& reason) {
    return EFCreateError(CannotCreateText(path, reason));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int reserveRoom(int fd, off_t size) { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }

std::atomic<ReserveCall> reserveCall{reserveRoom};
std::atomic<WriteAtCall> writeAtCall{::pwrite};

// The folder a save really goes to: QSaveFile writes beside a link's
// target, and a folder reached through a link is named as itself.
QString realFolder(const QString& path) {
    const QFileInfo fi(path);
    const QString target = fi.exists() ? fi.canonicalFilePath() : QString();
    if (!target.isEmpty()) return QFileInfo(target).absolutePath();
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? fi.absolutePath() : folder;
}

QString folderRefusesText(const QString& path) {
    return SystemReason(EACCES) + QStringLiteral(" do katalogu ") + native(realFolder(path));
}

// Why this process may not make a file in the folder, by its effective
// rights (AT_EACCESS): what a save of its own would meet there; 0 where
// it may.
int folderRefusal(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(realFolder(path)).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0
                                                                                                                : errno;
}

// A failed write of the in-place save; errno of the failing call.
struct WriteFailed {
    int err;
};

void writeAt(int fd, const char* data, std::size_t n, off_t at, off_t* done = nullptr) {
    while (n > 0) {
        const ssize_t w = writeAtCall.load()(fd, data, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw WriteFailed{w < 0 ? errno : ENOSPC};
        data += w;
        n -= static_cast<std::size_t>(w);
        at += w;
        if (done) *done = at;
    }
}

// Writes the bytes of the content that fall in [from, to), each at its
// own offset; *done follows the end of what was written.
void writeRange(int fd, const Content& content, off_t from, off_t to, off_t* done) {
    off_t pos = 0;
    content([&](const char* data, std::size_t n) {
        const off_t end = pos + static_cast<off_t>(n);
        const off_t a = std::max(pos, from), b = std::min(end, to);
        if (a < b) writeAt(fd, data + (a - pos), static_cast<std::size_t>(b - a), a, done);
        pos = end;
    });
}

bool readWhole(int fd, Bytes& out, off_t size) {
    out.resize(static_cast<std::size_t>(size));
    off_t at = 0;
    while (at < size) {
        const ssize_t r = ::pread(fd, out.data() + at, static_cast<std::size_t>(size - at), at);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) errno = EIO; // cut short while read
        if (r <= 0) return false;
        at += r;
    }
    return true;
}

// The folder refuses a temporary file, so there is nothing to rename into
// place: the file itself is written over, if it lets us. Not atomic, so a
// refusal must come before the old bytes are touched where it can: room is
// reserved first, and the part beyond the old end is written before the
// rest. A write that fails over the old bytes puts them back from a copy
// read first; only when that fails too may the file be damaged. A kill or
// a power cut midway is beyond this.
void saveInPlace(const QString& path, std::size_t size, const Content& content) {
    Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        const int e = errno;
        if (e == ENOENT) throw createError(path, folderRefusesText(path));
        if (e == EACCES || e == EPERM)
            throw createError(path, folderRefusesText(path) + QStringLiteral(" ani do pliku"));
        throw createError(path, SystemReason(e));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw createError(path, SystemReason(errno));
    if (!S_ISREG(st.st_mode)) throw createError(path, QStringLiteral("To nie jest zwykły plik"));
    const off_t oldSize = st.st_size, newSize = static_cast<off_t>(size);
    Bytes old;
    if (!readWhole(fd.get(), old, oldSize)) throw createError(path, SystemReason(errno));
    if (newSize > 0 && reserveCall.load()(fd.get(), newSize) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        throw createError(path, SystemReason(errno));

    // Beyond the old end: a full disk or a size limit stops here, and
    // cutting the file back leaves it as it was.
    if (newSize > oldSize) {
        try {
            writeRange(fd.get(), content, oldSize, newSize, nullptr);
        } catch (const WriteFailed& w) {
            if (::ftruncate(fd.get(), oldSize) == 0) throw createError(path, SystemReason(w.err));
            qCDebug(lcFiles) << "in-place save of" << path << "failed; its old length not restored";
            throw createError(path, SystemReason(w.err) + QStringLiteral("; plik mógł zostać uszkodzony"));
        }
    }
    off_t touched = 0; // old bytes written over so far
    int err = 0;
    try {
        writeRange(fd.get(), content, 0, std::min(oldSize, newSize), &touched);
        if (newSize < oldSize) {
            if (::ftruncate(fd.get(), newSize) != 0) throw WriteFailed{errno};
            touched = oldSize;
        }
        if (::fsync(fd.get()) != 0) throw WriteFailed{errno};
    } catch (const WriteFailed& w) {
        err = w.err;
    }
    if (err == 0) {
        if (::close(fd.release()) != 0) throw createError(path, SystemReason(errno));
        qCDebug(lcFiles) << "no temporary file beside" << path << "- written in place, not atomically";
        return;
    }
    // Put the old bytes back: the length first, then what was written over.
    try {
        if (::ftruncate(fd.get(), oldSize) != 0) throw WriteFailed{errno};
        writeAt(fd.get(), old.data(), static_cast<std::size_t>(std::min(touched, oldSize)), 0);
        if (::fsync(fd.get()) != 0) throw WriteFailed{errno};
    } catch (const WriteFailed&) {
        qCDebug(lcFiles) << "in-place save of" << path << "failed midway; its old contents not put back";
        throw createError(path, SystemReason(err) + QStringLiteral("; plik mógł zostać uszkodzony"));
    }
    qCDebug(lcFiles) << "in-place save of" << path << "failed; its old contents put back";
    throw createError(path, SystemReason(err));
}

void saveWhole(const QString& path, std::size_t size, const Content& content, InPlace inPlace) {
    QSaveFile f(path);
    errno = 0;
    // Unbuffered, so a short write (a disk filling up) is seen as one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int e = errno;
        // A file system mounted read-only refuses everyone, root too: no
        // right to change would help, so that is the reason given.
        if (folderRefusal(path) == EROFS) throw createError(path, SystemReason(EROFS));
        if (f.error() == QFileDevice::OpenError && (e == EACCES || e == EPERM)) {
            if (inPlace == InPlace::Refused) throw createError(path, folderRefusesText(path));
            return saveInPlace(path, size, content);
        }
        // Refused before any temporary file: the file itself is a folder or
        // may not be written (QSaveFile asks access(), by the real user).
        // Whether the folder would take one is told as well, so the
        // message is the same whoever runs the program.
        if (f.error() == QFileDevice::WriteError) {
            if (QFileInfo(path).isDir()) throw createError(path, SystemReason(EISDIR));
            if (folderRefusal(path) != 0)
                throw createError(path, folderRefusesText(path) + QStringLiteral(" ani do pliku"));
            throw createError(path, SystemReason(EACCES) + QStringLiteral(" do pliku"));
        }
        throw saveError(path, f, e);
    }
    // A short write reaches the buffer whole; only the flush reports it,
    // and commit() would still rename the cut file into place.
    content([&](const char* data, std::size_t n) {
        errno = 0;
        if (f.write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) throw saveError(path, f, errno);
    });
    errno = 0;
    if (!f.flush()) throw saveError(path, f, errno);
    errno = 0;
    if (!f.commit()) throw saveError(path, f, errno);
}

} // namespace

void SetReserveCall(ReserveCall call) { reserveCall = call ? call : reserveRoom; }
void SetWriteAtCall(WriteAtCall call) { writeAtCall = call ? call : ::pwrite; }

void SaveBytesAtomic(const QString& path, const Bytes& data, InPlace inPlace) {
    saveWhole(
        path, data.size(), [&](const PutPiece& put) { put(data.data(), data.size()); }, inPlace);
}

void SaveLinesAtomic(const QString& path, const std::vector<Bytes>& lines, InPlace inPlace) {
    std::size_t size = 0;
    for (const Bytes& l : lines) size += l.size() + 2;
    saveWhole(
        path, size,
        [&](const PutPiece& put) {
            constexpr size_t kPiece = 1 << 20;
            Bytes piece;
            piece.reserve(kPiece + 4096);
            for (const Bytes& l : lines) {
                appendLine(piece, l);
                if (piece.size() >= kPiece) {
                    put(piece.data(), piece.size());
                    piece.clear();
                }
            }
            put(piece.data(), piece.size());
        },
        inPlace);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Open(const QString& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    missing_ = false;
    reason_.clear();
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty()) {
        missing_ = true;
        reason_ = SystemReason(ENOENT);
        return false;
    }
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        missing_ = errno == ENOENT;
        reason_ = SystemReason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        reason_ = SystemReason(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason_ = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : QStringLiteral("To nie jest zwykły plik");
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

long long InputFile::Read(char* buffer, long long size) {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(size));
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        reason_ = SystemReason(errno);
        return -1;
    }
}

std::optional<Bytes> ReadBytes(const QString& path, QString* reason) {
    InputFile f;
    auto fail = [&]() -> std::optional<Bytes> {
        if (reason) *reason = f.Reason();
        return std::nullopt;
    };
    if (!f.Open(path)) return fail();
    Bytes out;
    char piece[1 << 16];
    for (;;) {
        const long long n = f.Read(piece, sizeof piece);
        if (n < 0) return fail();
        if (n == 0) break;
        out.append(piece, static_cast<size_t>(n));
    }
    return out;
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

bool PathExists(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool DirectoryExists(const QString& path) { return QFileInfo(path).isDir(); }
bool DeleteFile(const QString& path, QString* reason) {
    if (path.isEmpty()) {
        if (reason) *reason = SystemReason(ENOENT);
        return false;
    }
    if (::unlink(QFile::encodeName(path).constData()) == 0) return true;
    if (reason) *reason = SystemReason(errno);
    return false;
}

void RemoveSaveLeftovers(const QString& path) {
    const QFileInfo fi(path);
    const QString base = fi.fileName();
    if (base.isEmpty()) return;
    QDir dir = fi.absoluteDir();
    for (const QFileInfo& e :
         dir.entryInfoList({base + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System))
        if (e.isFile() && !e.isSymLink() && saveLeftover(e.fileName(), base) && !QFile::remove(e.absoluteFilePath()))
            qCDebug(lcFiles) << "leftover of a killed save not removed:" << e.absoluteFilePath();
}

void RemoveSaveLeftoversIn(const QString& folder, const QString& suffix) {
    const QDir dir(folder);
    for (const QFileInfo& e : dir.entryInfoList({QStringLiteral("*") + suffix + QStringLiteral(".??????")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = e.fileName();
        if (e.isFile() && !e.isSymLink() && saveLeftover(name, name.left(name.size() - 7)) &&
            !QFile::remove(e.absoluteFilePath()))
            qCDebug(lcFiles) << "leftover of a killed save not removed:" << e.absoluteFilePath();
    }
}

std::vector<Bytes> LineList::Split(std::string_view data) {
    std::vector<Bytes> out;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') continue;
        out.emplace_back(data.substr(start, i - start));
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < data.size()) out.emplace_back(data.substr(start));
    return out;
}

Bytes LineList::Join(const std::vector<Bytes>& lines) {
    size_t n = 0;
    for (const Bytes& l : lines) n += l.size() + 2;
    Bytes out;
    out.reserve(n);
    for (const Bytes& l : lines) appendLine(out, l);
    return out;
}

bool LineList::LoadFromFile(const QString& path, QString* reason) {
    lines.clear();
    if (!PathExists(path)) return true;
    auto data = ReadBytes(path, reason);
    if (!data) return false;
    lines = Split(*data);
    return true;
}

void LineList::SaveToFile(const QString& path) const { SaveLinesAtomic(path, lines); }

} // namespace plat
