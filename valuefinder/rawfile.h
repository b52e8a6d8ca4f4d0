#pragma once
// Plain file access for the search passes: big buffered reads and writes
// through the system calls, so a pass holds a few fixed buffers whatever
// the size of the files.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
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
    std::int64_t Size() const;            // -1 when not open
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

private:
    bool fill();
    InputFile& file_;
    std::vector<std::uint8_t> buf_;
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

private:
    int slow(std::int64_t offset);
    InputFile& file_;
    std::vector<std::uint8_t> buf_;
    std::int64_t start_ = 0;
    std::uint64_t len_ = 0;
    std::int64_t knownEnd_ = -1;   // the file ends here, as far as the last read saw
};

// White-space separated words of a text file; a word longer than the
// reader's window comes back cut, with *cut set.
class WordReader {
public:
    explicit WordReader(InputFile& file, std::size_t bufferSize = 1u << 20);

    enum Kind { End, Number, Other };
    // The next word read as an address: digits only, at most 18 of them.
    // Other: a word that is not such a number (it is consumed).
    // The word stays valid until the next call.
    Kind NextNumber(std::int64_t& value, std::string_view& word) {
        if (skipRest_) return slowNumber(value, word);
        if (len_ - pos_ < kFast && !end_) refill();
        // Fast path: digits then a line end or a blank, all inside the buffer.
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
            skipSpace();
            return Number;
        }
        return slowNumber(value, word);
    }
    // The next word; false at the end.
    bool NextWord(std::string_view& word, bool* cut = nullptr);

    static bool isSpace(char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
    }

private:
    static constexpr std::size_t kFast = 64;
    void refill();
    void skipSpace();
    Kind slowNumber(std::int64_t& value, std::string_view& word);

    InputFile& file_;
    std::vector<char> buf_;     // one more byte than the data: a blank after the last byte read
    std::size_t pos_ = 0, len_ = 0;
    bool end_ = false;
    bool skipRest_ = false;   // the rest of a cut word is still to drop
};

// A new file written through a buffer; an error is remembered and told by
// Close().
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
        if (n > buf_.size() - len_) { flushPut(data, n); return; }
        std::memcpy(buf_.data() + len_, data, n);
        len_ += n;
    }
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
    int fd_ = -1;
    bool failed_ = false;
    QString path_;
    std::vector<char> buf_;
    std::size_t len_ = 0;
};

// Gives a finished new file the old name in one step; the old file stays
// whole until then.
bool ReplaceFile(const QString& newPath, const QString& oldPath);

} // namespace qvn
