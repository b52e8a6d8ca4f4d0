#pragma once
// Random-access bytes of a file that may hold icons. The readers ask only
// for the few ranges they need, so a large file is never read whole.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class IconSource {
public:
    virtual ~IconSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills out[0 .. n) from offset; false when the range is not all there.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t n) = 0;

    // Little-endian fields; false past the end.
    bool U8(std::uint64_t offset, std::uint8_t& v) { return Read(offset, &v, 1); }
    bool U16(std::uint64_t offset, std::uint16_t& v);
    bool U32(std::uint64_t offset, std::uint32_t& v);
    // A range copied out; empty when it is not all there.
    std::string Bytes(std::uint64_t offset, std::size_t n);
    bool Holds(std::uint64_t offset, std::uint64_t n) const { return offset <= Size() && n <= Size() - offset; }
};

// Bytes held in memory (the fuzz targets and tests).
class MemoryIconSource : public IconSource {
public:
    explicit MemoryIconSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t n) override;

private:
    std::string_view bytes_;
};

// A regular file opened for reading. Anything else (a folder, a pipe, a
// device) opens as no file, without waiting for a writer.
class FileIconSource : public IconSource {
public:
    explicit FileIconSource(const QString& path);
    ~FileIconSource() override;
    FileIconSource(const FileIconSource&) = delete;
    FileIconSource& operator=(const FileIconSource&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, void* out, std::size_t n) override;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace plat
