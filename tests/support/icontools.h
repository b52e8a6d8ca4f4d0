#pragma once
// Icon files made at test time by tools nobody here wrote: icotool
// (icoutils) for .ico files, the MinGW resource compiler and linker for
// Windows libraries, wrestool and icotool to extract what they hold.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testing_support {

// Runs a tool in a folder; false (with its output in the failure) when it
// cannot be started or fails.
inline bool RunTool(const QString& dir, const QString& program, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString() << " (scripts/dev installs it)";
        return false;
    }
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAll().toStdString();
        return false;
    }
    return true;
}

// A PNG picture of size x size: quarters in four colours, the top-left
// corner transparent, so that size, order and mask all show.
inline QImage QuarterImage(int size, QRgb a, QRgb b, QRgb c, QRgb d) {
    QImage img(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool right = x >= size / 2, bottom = y >= size / 2;
            QRgb v = bottom ? (right ? d : c) : (right ? b : a);
            if (x < size / 8 && y < size / 8) v = 0;
            img.setPixel(x, y, v);
        }
    return img;
}

// A picture of many colours and soft alpha: icotool keeps it 32-bit.
inline QImage GradientImage(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.setPixel(x, y, qRgba(x * 255 / size, y * 255 / size, (x * y) % 256, 40 + (x + y) * 215 / (2 * size)));
    return img;
}

inline bool SavePng(const QString& dir, const QString& name, const QImage& img) {
    return img.save(QDir(dir).filePath(name), "PNG");
}

// icotool -c: plain images, then those kept as PNG ("raw").
inline bool MakeIco(const QString& dir, const QString& out, const QStringList& pngs, const QStringList& rawPngs = {},
                    const QStringList& extra = {}) {
    QStringList args{QStringLiteral("-c"), QStringLiteral("-o"), out};
    args << extra << pngs;
    for (const QString& r : rawPngs) args << QStringLiteral("-r") << r;
    return RunTool(dir, QStringLiteral("icotool"), args);
}

// A resource-only library from ICON lines, by the resource compiler and
// linker of one MinGW target ("x86_64-w64-mingw32" or "i686-w64-mingw32").
inline bool MakeDll(const QString& dir, const QString& target, const QString& out, const QStringList& rcLines) {
    const QString rc = out + QStringLiteral(".rc"), obj = out + QStringLiteral(".o");
    QFile f(QDir(dir).filePath(rc));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(rcLines.join(QLatin1Char('\n')).toUtf8() + "\n");
    f.close();
    return RunTool(dir, target + QStringLiteral("-windres"),
                   {QStringLiteral("--preprocessor=cat"), rc, QStringLiteral("-O"), QStringLiteral("coff"),
                    QStringLiteral("-o"), obj}) &&
           RunTool(
               dir, target + QStringLiteral("-ld"),
               {QStringLiteral("--dll"), QStringLiteral("-e"), QStringLiteral("0"), QStringLiteral("-o"), out, obj});
}

// The image of the given width that icotool extracts from an .ico file.
inline QImage IcotoolImage(const QString& dir, const QString& ico, int width) {
    const QString out = QDir(dir).filePath(QStringLiteral("x_%1_%2").arg(QFileInfo(ico).baseName()).arg(width));
    QDir().mkpath(out);
    if (!RunTool(dir, QStringLiteral("icotool"),
                 {QStringLiteral("-x"), QStringLiteral("-w"), QString::number(width), QStringLiteral("-o"), out, ico}))
        return {};
    const QStringList files = QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) return {};
    return QImage(QDir(out).filePath(files.first())).convertToFormat(QImage::Format_ARGB32);
}

// The icon group of that resource number, as wrestool extracts it to an .ico file.
inline QString WrestoolGroup(const QString& dir, const QString& library, int name) {
    const QString out = QDir(dir).filePath(QStringLiteral("g_%1_%2.ico").arg(QFileInfo(library).baseName()).arg(name));
    if (!RunTool(dir, QStringLiteral("wrestool"),
                 {QStringLiteral("-x"), QStringLiteral("-t14"), QStringLiteral("-n%1").arg(name), QStringLiteral("-o"),
                  out, library}))
        return {};
    return out;
}

// Equal pixels; wholly transparent pixels are equal whatever their colour.
inline bool SamePixels(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            if (qAlpha(p) == 0 && qAlpha(q) == 0) continue;
            if (p != q) return false;
        }
    return true;
}

} // namespace testing_support
