// A contact photo of 20000 x 20000 pixels shown in the 133 x 142 photo
// area: the time to decode it and the memory it takes, next to reading the
// file alone. The picture is written row by row, so making it needs no
// full-size buffer either.
#include "jpeg.h"
#include "nota_zdjecie.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <csetjmp>
#include <cstdio>
#include <vector>
#include <sys/resource.h>

extern "C" {
#include <jpeglib.h>
}

namespace {

// ru_maxrss is the process's peak resident size, in kB on Linux. It only rises, so each reading is
// the highest point reached so far.
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Compresses one row at a time, so only a 3 * w byte row buffer is held, 60 000 bytes for w =
// 20000. Errors go to libjpeg's standard handler, which ends the process on a fatal error.
bool writeLargeJpeg(const char* path, int w, int h) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    while (c.next_scanline < c.image_height) {
        const unsigned y = c.next_scanline;
        for (int x = 0; x < w; ++x) {
            // Red rises with x, green with y, and blue alternates between 200 and 40 in 64-pixel
            // squares. For example, x = 10000 of 20000 gives red 10000 * 255 / 20000 = 127.
            row[size_t(x) * 3] = static_cast<unsigned char>((x * 255) / w);
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>((y * 255) / unsigned(h));
            row[size_t(x) * 3 + 2] = static_cast<unsigned char>(((x / 64 + y / 64) & 1) ? 200 : 40);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/var/tmp");
    const QString path = QDir(folder).filePath(QStringLiteral("bench_photo_20000.jpg"));
    const int side = 20000;
    // The picture is written only when it is absent, so later runs reuse it.
    if (!QFile::exists(path)) {
        std::printf("writing %s (%d x %d)...\n", qPrintable(path), side, side);
        if (!writeLargeJpeg(QFile::encodeName(path).constData(), side, side)) return 1;
    }
    // The three peak readings come before the read, after it, and after decoding. The buffer `all`
    // stays alive, so the decode's peak includes it.
    const long before = peakRssKb();
    QElapsedTimer t;
    t.start();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray all = f.readAll();
    const qint64 readMs = t.elapsed();
    const long afterRead = peakRssKb();
    t.restart();
    const QImage shown = nota::WczytajZdjecie(path);
    const qint64 decodeMs = t.elapsed();
    const long afterDecode = peakRssKb();
    std::printf("file: %.1f MB, read alone: %lld ms\n", all.size() / 1e6, static_cast<long long>(readMs));
    std::printf("shown photo: %d x %d in %lld ms (the photo area needs 133 x 142)\n", shown.width(), shown.height(),
                static_cast<long long>(decodeMs));
    std::printf(
        "peak memory: %ld MB at start, %ld MB after reading, %ld MB after decoding (full size would be %lld MB)\n",
        before / 1024, afterRead / 1024, afterDecode / 1024, static_cast<long long>(side) * side * 3 / 1000000);
    // The exit status is 1 when WczytajZdjecie returns a null image.
    return shown.isNull() ? 1 : 0;
}
