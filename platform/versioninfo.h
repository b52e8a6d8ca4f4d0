#pragma once
// A program file's version information, as the system's version functions
// hand it out. Our programs are ELF files and carry the block in a section
// of their own, written at build time from a resource text:
//
//   "VERSIONINFO\0", then pairs  key\0 value\0  ending with an empty key,
//   each key a query path such as "StringFileInfo\041504E2\FileVersion",
//   the values in code page 1250.
//
// The reader trusts nothing in the file: every offset and size is checked
// against the file and against fixed limits before it is used.
#include "cp1250.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace plat {

inline constexpr const char* VersionSectionName = ".versioninfo";
inline constexpr const char VersionBlockMagic[] = "VERSIONINFO";

// The size of the file's version block; 0 when it has none (no such file,
// not an ELF file, a damaged one, no version section).
std::uint32_t GetFileVersionInfoSize(const QString& file);
// The block, at most size bytes of it; false when there is none.
bool GetFileVersionInfo(const QString& file, std::uint32_t size, Bytes& block);
// The zero-terminated text at the query path (compared without regard to
// case); false when the block does not hold it or is damaged.
bool VerQueryValue(const Bytes& block, const QString& subBlock, Bytes& value);

// The block for a list of (query path, value) pairs, as the build writes it.
Bytes MakeVersionBlock(const std::vector<std::pair<Bytes, Bytes>>& entries);

} // namespace plat
