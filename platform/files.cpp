#include "files.h"

#include "exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace plat {

void SaveBytesAtomic(const QString& path, const Bytes& data) {
    QSaveFile f(path);
    // Unbuffered, so a short write (a disk filling up) is seen as one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Cannot create file %1. %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    // A short write reaches the buffer whole; only the flush reports it,
    // and commit() would still rename the cut file into place.
    if (f.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) || !f.flush() ||
        !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file %1. %2").arg(QDir::toNativeSeparators(path), f.errorString()));
}

void SaveLinesAtomic(const QString& path, const std::vector<Bytes>& lines) {
    auto error = [&](const QSaveFile& f) {
        return EFCreateError(QStringLiteral("Cannot create file %1. %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    };
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw error(f);
    constexpr size_t kPiece = 1 << 20;
    Bytes piece;
    piece.reserve(kPiece + 4096);
    auto put = [&] {
        const bool whole = f.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
        piece.clear();
        return whole;
    };
    for (const Bytes& l : lines) {
        piece += l;
        piece += "\r\n";
        if (piece.size() >= kPiece && !put()) throw error(f);
    }
    if (!put() || !f.flush() || !f.commit()) throw error(f);
}

std::optional<Bytes> ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = f.readAll();
    if (f.error() != QFile::NoError) return std::nullopt;
    return Bytes(all.constData(), static_cast<size_t>(all.size()));
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }
bool DirectoryExists(const QString& path) { return QFileInfo(path).isDir(); }
bool DeleteFile(const QString& path) { return QFile::remove(path); }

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
    for (const Bytes& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool LineList::LoadFromFile(const QString& path) {
    lines.clear();
    if (!QFileInfo::exists(path)) return true;
    auto data = ReadBytes(path);
    if (!data) return false;
    lines = Split(*data);
    return true;
}

void LineList::SaveToFile(const QString& path) const { SaveLinesAtomic(path, lines); }

} // namespace plat
