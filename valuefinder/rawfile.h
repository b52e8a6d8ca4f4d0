#pragma once
// Plain file access for the search passes: big buffered reads and writes
// through the system calls, so a pass holds a few fixed buffers whatever
// the size of the files.
#include "bigbuffer.h"

#include <QString>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace qvn {

// A regular file opened read-only; anything else counts as not opened.
class InputFile {
public:
    InputFile() = default;
    explicit InputFile(const QString& path) { Open(path); }
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const QString& path);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    std::int64_t Size() const; // -1 when not open
    // Reads up to n bytes; 0 at the end or on an error.
    std::size_t Read(void* buf, std::size_t n);
    std::size_t ReadAt(std::int64_t offset, void* buf, std::size_t n);

private:
    int fd_ = -1;
};

// Bytes read in order.
class SequentialReader {
public:
    explicit SequentialReader(InputFile& file, std::size_t bufferSize = 1u << 20);
    // The next byte, or -1 when there is none.
    int Next() {
        if (pos_ == len_ && !fill()) return -1;
        return buf_[pos_++];
    }
    // Up to n bytes, fewer only at the end.
    std::size_t Take(std::uint8_t* out, std::size_t n);
    // The next bytes as they stand in the buffer, at most n of them; 0 at
    // the end. They stay until Skip().
    std::size_t Peek(std::size_t n, const std::uint8_t*& bytes) {
        if (pos_ == len_ && !fill()) return 0;
        bytes = buf_.data() + pos_;
        return std::min(n, len_ - pos_);
    }
    // Moves past k bytes of those Peek() gave.
    void Skip(std::size_t k) { pos_ += k; }

private:
    bool fill();
    InputFile& file_;
    BigByteBuffer buf_;
    std::size_t pos_ = 0, len_ = 0;
    bool end_ = false;
};

// Single bytes by offset, served from a window of the file that moves when
// an offset falls outside it.
class ByteWindow {
public:
    explicit ByteWindow(InputFile& file, std::size_t windowSize = 1u << 20);
    // The byte at the offset, or -1 when the file has none there.
    int At(std::int64_t offset) {
        const std::uint64_t rel = static_cast<std::uint64_t>(offset - start_);
        if (rel < len_) return buf_[rel];
        return slow(offset);
    }
    // The bytes from the offset on, as many of n as the window holds once
    // it is there; avail is 0 when the file has none at the offset.
    const std::uint8_t* Span(std::int64_t offset, std::size_t n, std::size_t& avail) {
        std::uint64_t rel = static_cast<std::uint64_t>(offset - start_);
        if (rel >= len_) {
            if (slow(offset) < 0) {
                avail = 0;
                return nullptr;
            }
            rel = static_cast<std::uint64_t>(offset - start_);
        }
        avail = static_cast<std::size_t>(std::min<std::uint64_t>(n, len_ - rel));
        return buf_.data() + rel;
    }

private:
    int slow(std::int64_t offset);
    InputFile& file_;
    BigByteBuffer buf_;
    std::int64_t start_ = 0;
    std::uint64_t len_ = 0;
    std::int64_t knownEnd_ = -1; // the file ends here, as far as the last read saw
};

// White-space separated words of a text file; a word longer than the
// reader's window comes back cut, with *cut set.
class WordReader {
public:
    explicit WordReader(InputFile& file, std::size_t bufferSize = 1u << 20);

    enum Kind { End, Number, Other };
    // The next word read as an address: digits only, at most 18 of them.
    // Other: a word that is not such a number (it is consumed).
    // The word stays valid until the next call, and the reader keeps at
    // least kPad readable bytes after it.
    Kind NextNumber(std::int64_t& value, std::string_view& word) {
        if (skipRest_) return slowNumber(value, word);
        if (len_ - pos_ < kFast && !end_) refill();
        if constexpr (std::endian::native == std::endian::little) {
            // Fast path: up to 16 digits then a blank or a line end, eight
            // bytes at a time.
            const char* p = buf_.data() + pos_;
            const std::uint64_t c = load8(p);
            const unsigned n = digitRun(c);
            std::uint64_t v;
            std::size_t len;
            if (n == 0) return slowNumber(value, word);
            if (n < 8) {
                v = eightDigits(c, n);
                len = n;
            } else {
                const std::uint64_t c2 = load8(p + 8);
                const unsigned n2 = digitRun(c2);
                if (n2 >= 8) return slowNumber(value, word);
                v = eightDigits(c, 8);
                if (n2 > 0) v = v * kPow10[n2] + eightDigits(c2, n2);
                len = 8 + n2;
            }
            if (pos_ + len >= len_) return slowNumber(value, word);
            const char e = p[len];
            if (e == '\r' && p[len + 1] == '\n') pos_ += len + 2;
            else if (isSpace(e)) pos_ += len + 1;
            else return slowNumber(value, word);
            word = std::string_view(p, len);
            value = static_cast<std::int64_t>(v);
            return Number;
        } else {
            const char* p = buf_.data() + pos_;
            const char* s = p;
            std::uint64_t v = 0;
            while (static_cast<unsigned char>(*p - '0') < 10) {
                v = v * 10 + static_cast<unsigned>(*p - '0');
                ++p;
            }
            const std::size_t digits = static_cast<std::size_t>(p - s);
            if (digits >= 1 && digits <= 18 && p < buf_.data() + len_ && isSpace(*p)) {
                word = std::string_view(s, digits);
                value = static_cast<std::int64_t>(v);
                pos_ += digits;
                return Number;
            }
            return slowNumber(value, word);
        }
    }
    // Reads up to max words as NextNumber does and hands each to
    // f(kind, value, word); answers how many were read (fewer only at the
    // end of the file). Lines of the plain form digits, CR, LF are taken
    // a block at a time: their line ends are found together, so reading
    // one does not wait for the one before.
    template <class F>
    std::int64_t Scan(std::int64_t max, F&& f) {
        auto lines = [&f](std::int64_t first, std::int64_t n, const char* text, std::size_t length) {
            for (std::int64_t i = 0; i < n; ++i)
                f(Number, first + i, std::string_view(text + std::size_t(i) * length, length - 2));
        };
        return ScanRuns(max, lines, f);
    }
    // As Scan(), but a stretch of consecutive addresses written as START
    // writes them (lines of one length: digits, CR, LF) comes whole to
    // run(first, n, text, lineLength); the text stays valid during the call.
    template <class R, class F>
    std::int64_t ScanRuns(std::int64_t max, R&& run, F&& f) {
        std::int64_t count = 0;
        while (count < max) {
            if (skipRest_ || (len_ - pos_ < kFast && !end_)) {
                if (!skipRest_) refill();
                if (!scanOne(f)) return count;
                ++count;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                if (runPause_ > 0) --runPause_;
                else if (last_ >= 0) {
                    count += followRun(max - count, run);
                    if (count == max) break;
                }
                if (len_ - pos_ >= kFast) {
                    const std::size_t base = pos_;
                    std::uint64_t ends = lineEnds(buf_.data() + base);
                    std::size_t s = base;
                    bool plain = true;
                    while (ends != 0 && count < max) {
                        const std::size_t e = base + static_cast<std::size_t>(std::countr_zero(ends));
                        ends &= ends - 1;
                        std::uint64_t v;
                        if (!plainLine(s, e, v)) {
                            plain = false;
                            break;
                        }
                        f(Number, static_cast<std::int64_t>(v), std::string_view(buf_.data() + s, e - s - 1));
                        last_ = static_cast<std::int64_t>(v);
                        ++count;
                        s = e + 1;
                    }
                    pos_ = s;
                    if (plain && s != base) continue;
                }
            }
            // A line of another form (or none ends in the block): one word.
            if (!scanOne(f)) return count;
            ++count;
        }
        return count;
    }

    // The next word; false at the end.
    bool NextWord(std::string_view& word, bool* cut = nullptr);

    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

    static constexpr std::size_t kPad = 32;

private:
    static constexpr std::size_t kFast = 64;
    template <class F>
    bool scanOne(F& f) {
        std::int64_t v = 0;
        std::string_view w;
        const Kind kind = NextNumber(v, w);
        if (kind == End) return false;
        last_ = kind == Number ? v : -1;
        f(kind, v, w);
        return true;
    }
    // The list START writes holds consecutive addresses: while the lines
    // are exactly the text of the number after the last one (digits, CR,
    // LF), they are compared with that text instead of being read digit by
    // digit. Answers how many lines matched.
    template <class R>
    std::int64_t followRun(std::int64_t max, R& run) {
        std::int64_t v = last_ + 1;
        Expected x;
        if (!x.Set(v)) return 0;
        std::size_t pos = pos_, stretch = pos_;
        std::int64_t count = 0, first = v;
        const char* data = buf_.data();
        while (count < max && len_ - pos >= kFast) {
            const char* p = data + pos;
            if ((load8(p) & x.mask[0]) != x.text[0] || (load8(p + 8) & x.mask[1]) != x.text[1]) break;
            ++count;
            pos += x.length;
            ++v;
            // Counted up in the text; one more digit needs the text anew.
            if (x.lastDigit != 9) {
                ++x.lastDigit;
                x.text[x.lastByte >> 3] += std::uint64_t(1) << (8 * (x.lastByte & 7));
            } else if (!x.Carry()) {
                // The lines grow by a digit here: what came before is one stretch.
                run(first, v - first, data + stretch, std::size_t(x.length));
                stretch = pos;
                first = v;
                if (!x.Set(v)) break;
            }
        }
        if (v > first) run(first, v - first, data + stretch, std::size_t(x.length));
        pos_ = pos;
        if (count > 0) last_ = v - 1;
        // Not a run here: look again some blocks later.
        else runPause_ = 16;
        return count;
    }
    struct Expected {
        std::uint64_t text[2];
        std::uint64_t mask[2];
        unsigned length;   // digits, CR and LF
        unsigned lastByte; // where the last digit is
        unsigned lastDigit;
        bool Set(std::int64_t value);
        // From ...9 to ...0 with one more in the digit before; false when
        // every digit was a nine.
        bool Carry() {
            lastDigit = 0;
            for (int i = static_cast<int>(lastByte); i >= 0; --i) {
                const unsigned w = static_cast<unsigned>(i) >> 3, shift = 8 * (static_cast<unsigned>(i) & 7);
                if (((text[w] >> shift) & 0xFF) != '9') {
                    text[w] += std::uint64_t(1) << shift;
                    return true;
                }
                text[w] -= std::uint64_t('9' - '0') << shift;
            }
            return false;
        }
    };

    // Bit i set when the byte at p + i (i < 64) is a line feed.
    static std::uint64_t lineEnds(const char* p);
    // [s, e) holds 1 to 16 digits and a CR, e being a line feed.
    bool plainLine(std::size_t s, std::size_t e, std::uint64_t& v) const {
        if (e < s + 2 || e - s - 1 > 16 || buf_[e - 1] != '\r') return false;
        const unsigned n = static_cast<unsigned>(e - s - 1);
        const char* p = buf_.data() + s;
        const std::uint64_t c = load8(p);
        if (n <= 8) {
            if (digitRun(c) < n) return false;
            v = eightDigits(c, n);
            return true;
        }
        const std::uint64_t c2 = load8(p + 8);
        if (digitRun(c) < 8 || digitRun(c2) < n - 8) return false;
        v = eightDigits(c, 8) * kPow10[n - 8] + eightDigits(c2, n - 8);
        return true;
    }
    static constexpr std::uint64_t kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    static std::uint64_t load8(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // How many of the eight bytes (first byte lowest) are digits before the
    // first one that is not.
    static unsigned digitRun(std::uint64_t c) {
        constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0ull, three = 0x3030303030303030ull;
        const std::uint64_t t = ((c & high) ^ three) | (((c + 0x0606060606060606ull) & high) ^ three);
        const std::uint64_t nonzero =
            (((t & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | t) & 0x8080808080808080ull;
        return nonzero ? static_cast<unsigned>(std::countr_zero(nonzero)) >> 3 : 8u;
    }
    // The value of the first n (1..8) bytes, all digits.
    static std::uint64_t eightDigits(std::uint64_t c, unsigned n) {
        std::uint64_t v = (c - 0x3030303030303030ull) << (8 * (8 - n));
        v = (v * 10) + (v >> 8);
        return (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
               32;
    }
    void refill();
    void skipSpace();
    Kind slowNumber(std::int64_t& value, std::string_view& word);

    InputFile& file_;
    BigBuffer buf_; // the data, a blank after its last byte, then kPad spare bytes
    std::size_t cap_;
    std::size_t pos_ = 0, len_ = 0;
    bool end_ = false;
    bool skipRest_ = false;  // the rest of a cut word is still to drop
    std::int64_t last_ = -1; // the last number read, -1 after another word
    int runPause_ = 0;
};

// A new file written through a buffer; an error is remembered and told by
// Close(). A full buffer goes to a writer thread while the next one fills,
// so making the text and writing it overlap.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file anew (an old file of that name is removed first, so
    // a link there is replaced, never followed).
    bool Create(const QString& path, std::size_t bufferSize = 1u << 20);
    bool IsOpen() const { return fd_ >= 0; }
    void Put(const char* data, std::size_t n) {
        if (n > buf_.size() - len_) {
            flushPut(data, n);
            return;
        }
        std::memcpy(buf_.data() + len_, data, n);
        len_ += n;
    }
    // Room for n bytes (at most the buffer's size) to fill and Commit().
    char* Reserve(std::size_t n) {
        if (buf_.size() - len_ < n) flush();
        return buf_.data() + len_;
    }
    void Commit(std::size_t n) { len_ += n; }
    void PutByte(std::uint8_t b) {
        if (len_ == buf_.size()) flush();
        buf_[len_++] = static_cast<char>(b);
    }
    // True when everything reached the file and it was closed without error.
    bool Close();
    // Closes and removes the file (a pass that will not use it).
    void Discard();

private:
    void flush();
    void flushPut(const char* data, std::size_t n);
    void writeAll(const char* data, std::size_t n);
    void waitWriter();
    void stopWriter();
    void writer();
    int fd_ = -1;
    std::atomic<bool> failed_ = false;
    QString path_;
    BigBuffer buf_, writing_;
    std::size_t len_ = 0;
    // The writer's side: writing_ holds pending bytes while busy_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t pending_ = 0;
    bool busy_ = false, quit_ = false;
    std::thread thread_;
};

// Files taken out of their place (replaced or removed) but still held
// open, so that the kernel frees their blocks only at the last close,
// which a worker does once ReleaseInBackground() is called; freeing a
// list of hundreds of megabytes takes a noticeable part of a second.
class FileRelease {
public:
    FileRelease() = default;
    ~FileRelease();
    FileRelease(const FileRelease&) = delete;
    FileRelease& operator=(const FileRelease&) = delete;

    // Removes the file's name (errno tells why not); its blocks go when released.
    bool Remove(const QString& path);
    // Held until released: the file an open descriptor names.
    void Hold(int fd);
    // The old file `fd` now named `oldName` after a swap with the new file
    // `newName`: when released, the new file is first flushed to the disk,
    // and only then the old one loses its name, so a power failure never
    // finds neither of them whole.
    void HoldSwapped(int fd, const QByteArray& newName, const QByteArray& oldName);
    // Hands everything held to the worker thread.
    void ReleaseInBackground();
    // Waits until the worker has done everything handed to it (before the
    // names it removes are written again).
    void Settle();

private:
    struct Job {
        int fd = -1;
        QByteArray newName, oldName; // empty unless swapped
    };
    static void finish(const Job& job);
    void work();
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Job> held_, queued_;
    bool stop_ = false, busy_ = false;
    std::thread worker_;
};

// Gives a finished new file the old name in one step; the old file stays
// whole until then. With a release, the file that had the name is held
// there instead of being freed inside the rename.
bool ReplaceFile(const QString& newPath, const QString& oldPath, FileRelease* release = nullptr);
// Both new files take their old names, or neither: when the second cannot,
// the first is given its old file back. Each old file is kept under its
// hidden name before its new file takes the name (a second link, or
// without links a rename), so it can still be put back, also after a
// kill; a first file renamed over an old one that could not be kept (no
// link, no rename) is removed instead, so no file stays beside one it was
// not written with. On failure *secondFailed tells which one could not be
// renamed.
bool ReplaceFilePair(const QString& newFirst, const QString& oldFirst, const QString& newSecond,
                     const QString& oldSecond, FileRelease* release = nullptr, bool* secondFailed = nullptr);
// Before a pass reads the pair that ReplaceFilePair replaces (nothing of
// it held by a release any more): mends what a kill in the middle of a
// replacement left. An old file found only under its hidden name is put
// back; an old first file is put back also when the second was not
// replaced after it, so the two stay a pair; a hidden file beside a
// working file of the pair that was replaced whole is a leftover and goes.
void RecoverFilePair(const QString& first, const QString& second);

// For tests: the call that swaps two names (nullptr: renameat2 with
// RENAME_EXCHANGE); one failing with EINVAL stands for a file system
// without it.
void SetExchangeCall(int (*call)(const char* first, const char* second));

} // namespace qvn
