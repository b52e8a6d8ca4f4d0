#pragma once
// Single bytes of the save file, and the save file as text for the monitor.
#include "cp1250.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace qvn {

// The byte at the offset; none when the file cannot be read there (no
// such file, a negative offset, an offset at or past the end).
std::optional<std::uint8_t> ReadSaveByte(const QString& saveFile, std::int64_t address);

// Writes one byte in place: a missing file is created, an offset past the
// end lengthens the file, every other byte stays. False when nothing was
// written (no file name, a negative offset, the file cannot be opened or
// written).
bool WriteSaveByte(const QString& saveFile, std::int64_t address, std::uint8_t value);

// The save file as text lines: up to its first zero byte, lines ended by
// CR LF, CR or LF. Raises EFOpenError when it cannot be opened or read.
QStringList SaveFileLines(const QString& saveFile);

} // namespace qvn
