#pragma once
// Whole-file reads and writes. A file rewritten whole is written to a
// temporary file beside it and renamed into place, so a crash or a full
// disk leaves the old file as it was. Where the folder refuses a temporary
// file, a file that only its own program reads may be written over in
// place instead: room is reserved first, the part beyond the old end is
// written first, and a write that fails puts the old bytes back (the
// message adds that the file may be damaged only when even that fails);
// a kill or a power cut midway can still leave it half new. Readers never
// wait: a named pipe, a folder or a device where a file is expected is a
// file that cannot be read.
#include "cp1250.h"

#include <QString>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace plat {

// Whether a save may write the file over in place where its folder
// refuses a temporary file. Files that other programs read without a lock
// (the registry store's) are only ever replaced by a rename.
enum class InPlace { Allowed, Refused };

// Raises EFCreateError naming the file when it cannot be written whole.
void SaveBytesAtomic(const QString& path, const Bytes& data, InPlace inPlace = InPlace::Allowed);
// The same for lines, each followed by CR LF, written in pieces so that a
// large file needs no second copy in memory. A CR or LF inside a line is
// written as a blank, so no line can split.
void SaveLinesAtomic(const QString& path, const std::vector<Bytes>& lines, InPlace inPlace = InPlace::Allowed);

// For the tests: the calls the in-place save reserves room and writes
// with, fallocate(FALLOC_FL_KEEP_SIZE) and pwrite when null; they fail as
// those do, with -1 and errno.
using ReserveCall = int (*)(int fd, off_t size);
using WriteAtCall = ssize_t (*)(int fd, const void* data, size_t size, off_t offset);
void SetReserveCall(ReserveCall call);
void SetWriteAtCall(WriteAtCall call);
// nullopt when the file is missing or cannot be read; *reason (when given)
// then holds why, in Polish.
std::optional<Bytes> ReadBytes(const QString& path, QString* reason = nullptr);
// A regular file (after links) is at the path.
bool FileExists(const QString& path);
// Anything at all is at the path: a file, a folder, a pipe, a device.
bool PathExists(const QString& path);
bool DirectoryExists(const QString& path);
// False when the file is still there afterwards (or was never there);
// *reason (when given) then says why.
bool DeleteFile(const QString& path, QString* reason = nullptr);
// Removes what a killed atomic save leaves beside the file: the
// temporary files "<name>.XXXXXX" of the file's own name (one that cannot
// be removed is logged).
void RemoveSaveLeftovers(const QString& path);
// The same for every file of a folder whose name ends in the suffix.
void RemoveSaveLeftoversIn(const QString& folder, const QString& suffix);

// The system's reason for an error number, in Polish.
QString SystemReason(int errnum);
// "Nie można otworzyć pliku <name>: <reason>." and the like; a missing
// name or reason leaves no gap.
QString CannotOpenText(const QString& path, const QString& reason = QString());
QString CannotCreateText(const QString& path, const QString& reason = QString());
QString CannotDeleteText(const QString& path, const QString& reason = QString());

// A regular file opened for reading without waiting on a writer.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when nothing is there (Missing()), when it is not a regular
    // file or cannot be opened (Reason() says why).
    bool Open(const QString& path);
    // Bytes read, 0 at the end, -1 on an error (Reason() says why).
    long long Read(char* buffer, long long size);
    bool Missing() const { return missing_; }
    // The open file's descriptor (for fstat), -1 when none is open.
    int Descriptor() const { return fd_; }
    const QString& Reason() const { return reason_; }

private:
    int fd_ = -1;
    bool missing_ = false;
    QString reason_;
};

// Lines of a cp1250 text file: CR LF, a lone CR and a lone LF each end a
// line; written back with CR LF after every line (a CR or LF inside a line
// as a blank).
class LineList {
public:
    std::vector<Bytes> lines;

    static std::vector<Bytes> Split(std::string_view data);
    static Bytes Join(const std::vector<Bytes>& lines);

    // A missing file gives no lines; false when it could not be read
    // (*reason, when given, says why).
    bool LoadFromFile(const QString& path, QString* reason = nullptr);
    void SaveToFile(const QString& path) const; // atomic; raises EFCreateError

    int Count() const { return static_cast<int>(lines.size()); }
    void Clear() { lines.clear(); }
};

} // namespace plat
