#pragma once
// Whole-file reads and writes. A file rewritten whole is written to a
// temporary file beside it and renamed into place, so a crash or a full
// disk leaves the old file as it was.
#include "cp1250.h"

#include <QString>
#include <optional>
#include <vector>

namespace plat {

// Raises EFCreateError naming the file when it cannot be written whole.
void SaveBytesAtomic(const QString& path, const Bytes& data);
// The same for lines, each followed by CR LF, written in pieces so that a
// large file needs no second copy in memory.
void SaveLinesAtomic(const QString& path, const std::vector<Bytes>& lines);
// nullopt when the file is missing or cannot be read.
std::optional<Bytes> ReadBytes(const QString& path);
bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);
bool DeleteFile(const QString& path);

// Lines of a cp1250 text file: CR LF, a lone CR and a lone LF each end a
// line; written back with CR LF after every line.
class LineList {
public:
    std::vector<Bytes> lines;

    static std::vector<Bytes> Split(std::string_view data);
    static Bytes Join(const std::vector<Bytes>& lines);

    // A missing file gives no lines; false when it could not be read.
    bool LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;   // atomic; raises EFCreateError

    int Count() const { return static_cast<int>(lines.size()); }
    void Clear() { lines.clear(); }
};

} // namespace plat
