#include "rawfile.h"

#include "qvnlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {
namespace {

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

} // namespace

// ---- InputFile

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const QString& path) {
    Close();
    if (path.isEmpty()) return false;
    // Without blocking: a named pipe chosen as the save file would
    // otherwise wait for a writer forever.
    const int fd = ::open(nativeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::int64_t InputFile::Size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::size_t InputFile::Read(void* buf, std::size_t n) {
    if (fd_ < 0) return 0;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd_, static_cast<char*>(buf) + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

std::size_t InputFile::ReadAt(std::int64_t offset, void* buf, std::size_t n) {
    if (fd_ < 0 || offset < 0) return 0;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r =
            ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + std::int64_t(done)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

// ---- SequentialReader

SequentialReader::SequentialReader(InputFile& file, std::size_t bufferSize) : file_(file), buf_(bufferSize) {}

bool SequentialReader::fill() {
    if (end_) return false;
    pos_ = 0;
    len_ = file_.Read(buf_.data(), buf_.size());
    if (len_ == 0) end_ = true;
    return len_ > 0;
}

std::size_t SequentialReader::Take(std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == len_ && !fill()) break;
        const std::size_t k = std::min(n - done, len_ - pos_);
        std::memcpy(out + done, buf_.data() + pos_, k);
        pos_ += k;
        done += k;
    }
    return done;
}

// ---- ByteWindow

ByteWindow::ByteWindow(InputFile& file, std::size_t windowSize) : file_(file), buf_(windowSize) {}

int ByteWindow::slow(std::int64_t offset) {
    if (offset < 0 || !file_.IsOpen()) return -1;
    if (knownEnd_ >= 0 && offset >= knownEnd_) return -1;
    // Candidates come in ascending order: the window starts a little
    // before the offset so that a small step back stays inside it.
    const std::int64_t start = offset & ~std::int64_t(4095);
    const std::size_t got = file_.ReadAt(start, buf_.data(), buf_.size());
    start_ = start;
    len_ = got;
    if (got < buf_.size()) knownEnd_ = start + std::int64_t(got);
    const std::uint64_t rel = static_cast<std::uint64_t>(offset - start_);
    return rel < len_ ? buf_[rel] : -1;
}

// ---- WordReader

WordReader::WordReader(InputFile& file, std::size_t bufferSize)
    : file_(file), buf_(bufferSize + 1 + kPad, ' '), cap_(bufferSize) {
    buf_[0] = ' ';
    if (!file_.IsOpen()) end_ = true;
}

void WordReader::refill() {
    if (end_) return;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
    }
    const std::size_t room = cap_ - len_;
    if (room > 0) {
        const std::size_t got = file_.Read(buf_.data() + len_, room);
        if (got == 0) end_ = true;
        len_ += got;
    }
    buf_[len_] = ' ';
}

std::uint64_t WordReader::lineEnds(const char* p) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        mask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf)))) << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        if (p[i] == '\n') mask |= std::uint64_t(1) << i;
    return mask;
#endif
}

bool WordReader::Expected::Set(std::int64_t value) {
    char line[32] = {};
    char* end = std::to_chars(line, line + 20, value).ptr;
    const unsigned digits = static_cast<unsigned>(end - line);
    if (value < 0 || digits + 2 > 16) return false;
    end[0] = '\r';
    end[1] = '\n';
    length = digits + 2;
    lastByte = digits - 1;
    lastDigit = static_cast<unsigned>(value % 10);
    std::memcpy(text, line, 16);
    mask[0] = length >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * length)) - 1;
    mask[1] = length <= 8 ? 0 : length >= 16 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * (length - 8))) - 1;
    return true;
}

void WordReader::skipSpace() {
    while (pos_ < len_ && isSpace(buf_[pos_])) ++pos_;
}

bool WordReader::NextWord(std::string_view& word, bool* cut) {
    if (cut) *cut = false;
    for (;;) {
        if (skipRest_) {
            while (pos_ < len_ && !isSpace(buf_[pos_])) ++pos_;
            if (pos_ < len_ || end_) skipRest_ = false;
            else {
                refill();
                continue;
            }
        }
        skipSpace();
        if (pos_ < len_) break;
        if (end_) return false;
        refill();
    }
    for (;;) {
        std::size_t q = pos_;
        while (q < len_ && !isSpace(buf_[q])) ++q;
        if (q < len_ || end_) {
            word = std::string_view(buf_.data() + pos_, q - pos_);
            pos_ = q;
            return true;
        }
        if (pos_ > 0 || len_ < cap_) {
            refill();
            continue;
        }
        // The word fills the whole buffer: hand out its start, drop the rest.
        word = std::string_view(buf_.data(), len_);
        pos_ = len_;
        skipRest_ = true;
        if (cut) *cut = true;
        return true;
    }
}

WordReader::Kind WordReader::slowNumber(std::int64_t& value, std::string_view& word) {
    bool cut = false;
    if (!NextWord(word, &cut)) return End;
    if (cut || word.empty() || word.size() > 18) return Other;
    std::uint64_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return Other;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    value = static_cast<std::int64_t>(v);
    return Number;
}

// ---- OutputFile

OutputFile::~OutputFile() {
    stopWriter();
    if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Create(const QString& path, std::size_t bufferSize) {
    stopWriter();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    failed_ = false;
    len_ = 0;
    path_ = path;
    if (path.isEmpty()) return false;
    const QByteArray name = nativeName(path);
    ::unlink(name.constData());
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    buf_.assign(bufferSize, 0);
    writing_.assign(bufferSize, 0);
    quit_ = false;
    busy_ = false;
    thread_ = std::thread([this] { writer(); });
    return true;
}

void OutputFile::writer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || quit_; });
        if (!busy_) return;
        const std::size_t n = pending_;
        lock.unlock();
        writeAll(writing_.data(), n);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void OutputFile::waitWriter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

void OutputFile::stopWriter() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void OutputFile::writeAll(const char* data, std::size_t n) {
    if (fd_ < 0 || failed_) return;
    while (n > 0) {
        const ssize_t r = ::write(fd_, data, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            failed_ = true;
            return;
        }
        data += r;
        n -= static_cast<std::size_t>(r);
    }
}

void OutputFile::flush() {
    if (len_ == 0) return;
    if (!thread_.joinable()) {
        writeAll(buf_.data(), len_);
        len_ = 0;
        return;
    }
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        writing_.swap(buf_);
        pending_ = len_;
        busy_ = true;
    }
    changed_.notify_all();
    len_ = 0;
}

void OutputFile::flushPut(const char* data, std::size_t n) {
    flush();
    if (n >= buf_.size()) {
        // Too big for the buffer: written here, after what went before.
        waitWriter();
        writeAll(data, n);
    } else {
        std::memcpy(buf_.data(), data, n);
        len_ = n;
    }
}

bool OutputFile::Close() {
    if (fd_ < 0) return false;
    flush();
    stopWriter();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    buf_.clear();
    buf_.shrink_to_fit();
    writing_.clear();
    writing_.shrink_to_fit();
    return !failed_;
}

void OutputFile::Discard() {
    stopWriter();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    len_ = 0;
    if (!path_.isEmpty() && ::unlink(nativeName(path_).constData()) != 0 && errno != ENOENT)
        qCDebug(lcQvnSearch) << "cannot remove" << path_ << std::strerror(errno);
}

namespace {

// A regular file opened to be held, or -1.
int openToHold(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

namespace {

int exchangeNames(const char* first, const char* second) {
    return ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
}

int (*exchangeCall)(const char*, const char*) = exchangeNames;

// The hidden name a replaced file keeps until it is let go: out of the way
// of the next pass (what a kill leaves there RecoverFilePair mends).
QByteArray asideName(const QString& path) {
    const QFileInfo info(path);
    return nativeName(info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".old")));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A replacing file goes to the disk before its old file loses the last
// name, so a crash never leaves neither.
void flushByName(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return;
    if (::fdatasync(fd) != 0) qCDebug(lcQvnSearch) << "cannot flush" << name << std::strerror(errno);
    ::close(fd);
}

// One new file given the old name, undone until kept.
class Swap {
public:
    Swap(const QString& newPath, const QString& oldPath, FileRelease* release)
        : from_(nativeName(newPath)), to_(nativeName(oldPath)), aside_(asideName(oldPath)), release_(release) {}
    Swap(const Swap&) = delete;
    Swap& operator=(const Swap&) = delete;
    ~Swap() {
        if (held_ >= 0) ::close(held_);
    }

    bool Make() {
        struct stat st {};
        const bool hadOld = ::lstat(to_.constData(), &st) == 0;
        if (hadOld && release_) held_ = openToHold(to_);
        // The old file first gets its hidden name too, a second link where
        // the file system has them, so that a kill from here on leaves it
        // where RecoverFilePair looks: the working name's own file until
        // the new file takes that name, another one after.
        bool linked = false, movedAside = false;
        if (hadOld) {
            if (::unlink(aside_.constData()) != 0 && errno != ENOENT)
                qCDebug(lcQvnSearch) << "cannot remove" << aside_ << std::strerror(errno);
            linked = ::link(to_.constData(), aside_.constData()) == 0;
        }
        // Swapping the two names leaves the old name on a whole file at
        // every moment, as a rename does; but ext4 writes the new file's
        // data out inside a rename over an existing file (0.14 s for
        // 700 MB), and not inside a swap. The old file keeps a name until
        // the release has the new one on the disk. A swap can also be
        // swapped back. Only with the link: under the next name alone the
        // old file would look like what a pass killed while writing leaves.
        if (held_ >= 0 && linked) {
            if (exchangeCall(from_.constData(), to_.constData()) == 0) {
                state_ = Exchanged;
                return true;
            }
            qCDebug(lcQvnSearch) << "cannot swap" << from_ << "and" << to_ << std::strerror(errno);
        }
        // Without the swap (some network and FUSE file systems, older
        // kernels) the new file is renamed over the old one. Without links
        // the old file moves to its hidden name first, so that it can be
        // put back.
        if (hadOld && !linked) {
            movedAside = ::rename(to_.constData(), aside_.constData()) == 0;
            if (!movedAside) qCDebug(lcQvnSearch) << "cannot keep" << to_ << "under" << aside_ << std::strerror(errno);
        }
        if (::rename(from_.constData(), to_.constData()) != 0) {
            const int error = errno;
            qCDebug(lcQvnSearch) << "cannot rename" << from_ << "to" << to_ << std::strerror(error);
            if (linked) ::unlink(aside_.constData());
            if (movedAside && ::rename(aside_.constData(), to_.constData()) != 0)
                qCDebug(lcQvnSearch) << "cannot give" << to_ << "its old file back" << std::strerror(errno);
            giveHeld();
            errno = error;
            return false;
        }
        state_ = !hadOld ? RenamedOverNothing : (linked || movedAside) ? RenamedKeptAside : RenamedOldGone;
        return true;
    }

    // The old file back under its name, the new one under its own again.
    bool Undo() {
        bool ok = false;
        switch (state_) {
        case Exchanged:
            ok = exchangeCall(from_.constData(), to_.constData()) == 0;
            // Back under both names, the old file lets its hidden one go.
            if (ok) ::unlink(aside_.constData());
            else ok = ::rename(aside_.constData(), to_.constData()) == 0;
            break;
        case RenamedOverNothing: ok = ::rename(to_.constData(), from_.constData()) == 0; break;
        case RenamedKeptAside:
            if (::rename(to_.constData(), from_.constData()) != 0)
                qCDebug(lcQvnSearch) << "cannot give" << from_ << "its new file back" << std::strerror(errno);
            ok = ::rename(aside_.constData(), to_.constData()) == 0;
            break;
        case RenamedOldGone: // renamed over: no name is left to give back
        case None: break;
        }
        if (!ok) qCDebug(lcQvnSearch) << "cannot give" << to_ << "its old file back" << std::strerror(errno);
        giveHeld();
        state_ = None;
        return ok;
    }

    // The replaced file goes to the release.
    void Keep() {
        if (state_ == Exchanged) {
            // Swapped out, the old file is left with its hidden name only.
            if (::unlink(from_.constData()) != 0)
                qCDebug(lcQvnSearch) << "cannot remove the replaced" << from_ << std::strerror(errno);
            release_->HoldSwapped(held_, to_, aside_);
            held_ = -1;
        } else if (state_ == RenamedKeptAside) {
            if (held_ >= 0) {
                release_->HoldSwapped(held_, to_, aside_);
                held_ = -1;
            } else if (::unlink(aside_.constData()) != 0) {
                qCDebug(lcQvnSearch) << "cannot remove the replaced" << aside_ << std::strerror(errno);
            }
        }
        giveHeld();
        state_ = None;
    }

private:
    // A file renamed over is freed by the release, not inside the rename.
    void giveHeld() {
        if (held_ >= 0) release_->Hold(held_);
        held_ = -1;
    }
    enum State { None, Exchanged, RenamedOverNothing, RenamedKeptAside, RenamedOldGone };
    QByteArray from_, to_, aside_;
    FileRelease* release_;
    int held_ = -1; // the old file, open for the release (only with one)
    State state_ = None;
};

} // namespace

void SetExchangeCall(int (*call)(const char* first, const char* second)) { exchangeCall = call ? call : exchangeNames; }

bool ReplaceFile(const QString& newPath, const QString& oldPath, FileRelease* release) {
    Swap swap(newPath, oldPath, release);
    if (!swap.Make()) return false;
    swap.Keep();
    return true;
}

bool ReplaceFilePair(const QString& newFirst, const QString& oldFirst, const QString& newSecond,
                     const QString& oldSecond, FileRelease* release, bool* secondFailed) {
    if (secondFailed) *secondFailed = false;
    Swap first(newFirst, oldFirst, release);
    if (!first.Make()) return false;
    Swap second(newSecond, oldSecond, release);
    if (!second.Make()) {
        if (secondFailed) *secondFailed = true;
        // Without its partner the first new file must not stay in place:
        // back to the old one, or, renamed over, gone.
        if (!first.Undo() && ::unlink(nativeName(oldFirst).constData()) != 0)
            qCDebug(lcQvnSearch) << "cannot remove" << oldFirst << std::strerror(errno);
        return false;
    }
    // Each old file has its hidden name before its new file takes the
    // working name, and the release lets the first go before the second:
    // a hidden old first file beside no other file under the second's
    // hidden name then means the second was not replaced (see
    // RecoverFilePair), unless the second's old file could not be kept
    // under its hidden name at all (no link, no rename) and was renamed
    // over.
    first.Keep();
    second.Keep();
    return true;
}

namespace {

// A working file and its hidden name as a kill left them.
struct KeptFile {
    explicit KeptFile(const QString& path) : name(nativeName(path)), aside(asideName(path)) {
        there = ::lstat(name.constData(), &named) == 0;
        asideThere = ::lstat(aside.constData(), &hidden) == 0;
    }
    // Both names on one file: a link made for a swap that never came.
    bool OneFile() const { return there && asideThere && sameFile(named, hidden); }
    void PutBack() const {
        if (::rename(aside.constData(), name.constData()) == 0)
            qCDebug(lcQvnSearch) << "put the old" << name << "back from" << aside;
        else qCDebug(lcQvnSearch) << "cannot give" << name << "its old file back" << std::strerror(errno);
    }
    // The working file stays: it goes to the disk before its old file loses
    // the last name, as the release does it.
    void DropAside() const {
        if (!OneFile()) flushByName(name);
        if (::unlink(aside.constData()) == 0) qCDebug(lcQvnSearch) << "removed the leftover" << aside;
        else qCDebug(lcQvnSearch) << "cannot remove the leftover" << aside << std::strerror(errno);
    }
    QByteArray name, aside;
    struct stat named = {};
    struct stat hidden = {};
    bool there = false, asideThere = false;
};

} // namespace

void RecoverFilePair(const QString& first, const QString& second) {
    const KeptFile a(first), b(second);
    // The second was replaced only when its hidden name holds another file
    // than its working name; until then a first file that was replaced is
    // the new one beside the old second, and the old one goes back.
    const bool secondReplaced = b.there && b.asideThere && !b.OneFile();
    if (a.asideThere) {
        if (a.OneFile() || (a.there && secondReplaced)) a.DropAside();
        else a.PutBack();
    }
    if (b.asideThere) {
        if (b.there) b.DropAside();
        else b.PutBack();
    }
}

// ---- FileRelease

FileRelease::~FileRelease() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (const Job& job : queued_) finish(job);
    for (const Job& job : held_) finish(job);
}

bool FileRelease::Remove(const QString& path) {
    const QByteArray name = nativeName(path);
    const int held = openToHold(name);
    const bool ok = ::unlink(name.constData()) == 0;
    const int error = errno;
    if (held >= 0) Hold(held);
    errno = error; // the caller's to read
    return ok;
}

void FileRelease::Hold(int fd) {
    std::lock_guard lock(mutex_);
    held_.push_back({fd, {}, {}});
}

void FileRelease::HoldSwapped(int fd, const QByteArray& newName, const QByteArray& oldName) {
    std::lock_guard lock(mutex_);
    held_.push_back({fd, newName, oldName});
}

void FileRelease::ReleaseInBackground() {
    {
        std::lock_guard lock(mutex_);
        if (held_.empty()) return;
        queued_.insert(queued_.end(), held_.begin(), held_.end());
        held_.clear();
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
}

void FileRelease::Settle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queued_.empty() && !busy_; });
}

void FileRelease::finish(const Job& job) {
    if (!job.oldName.isEmpty()) {
        flushByName(job.newName);
        // Only the old file itself: never a file made under that name since.
        struct stat held = {}, named = {};
        if (::fstat(job.fd, &held) == 0 && ::lstat(job.oldName.constData(), &named) == 0 && sameFile(held, named) &&
            ::unlink(job.oldName.constData()) != 0)
            qCDebug(lcQvnSearch) << "cannot remove the replaced" << job.oldName << std::strerror(errno);
    }
    ::close(job.fd);
}

void FileRelease::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
        if (queued_.empty()) return;
        std::vector<Job> jobs;
        jobs.swap(queued_);
        busy_ = true;
        lock.unlock();
        for (const Job& job : jobs) finish(job);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace qvn
