// Pruning the icon picker's file list over a folder of 2 000 mixed files
// (libraries, icon files, text, large files without icons) next to reading
// the same files whole with cat; then a 1 GB file without icons, which
// must be rejected after a few small reads.
//   bench_icons [folder]   (default: a new folder under /var/tmp)
#include "extracticon.h"
#include "filelistbox.h"
#include "iconfile.h"
#include "iconlibrarywriter.h"
#include "unit2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The header is 6 + 16 = 22 bytes and the image is 40 + 4096 + 128 = 4264 bytes. The value written
// at 14 is img.size(), and the value at 18 is 22, the header's own length, which is where img
// starts in ico + img.
std::string IcoFile(int seed) {
    // One 32 x 32 32-bit image with its mask.
    std::string img(40 + 32 * 32 * 4 + 32 * 4, '\0');
    auto put32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(img, 0, 40);
    put32(img, 4, 32);
    put32(img, 8, 64);
    img[12] = 1;
    img[14] = 32;
    // Pixel values depend on seed, so no two of the 500 icon files share their pixels.
    for (int i = 0; i < 32 * 32; ++i) put32(img, 40 + i * 4, 0xFF000000u | static_cast<uint32_t>(seed * 7919 + i));
    std::string ico(6 + 16, '\0');
    ico[2] = 1;
    ico[4] = 1;
    ico[6] = 32;
    ico[7] = 32;
    ico[10] = 1;
    ico[12] = 32;
    put32(ico, 14, static_cast<uint32_t>(img.size()));
    put32(ico, 18, 22);
    return ico + img;
}

// A library of `icons` images, each of one colour, built by BuildIconLibrary. It is made once and
// written to all 500 .dll files.
std::string Library(int icons) {
    std::vector<plat::IconImage> v;
    for (int k = 0; k < icons; ++k) {
        plat::IconImage img;
        img.width = img.height = 32;
        img.argb.assign(32 * 32, 0xFF000000u | static_cast<uint32_t>(k * 1234567));
        v.push_back(img);
    }
    return plat::BuildIconLibrary(v);
}

// Creates or overwrites the file. QFile's destructor closes it on return, so the bytes are written
// out by then.
void Write(const QString& path, const std::string& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// rchar from /proc/self/io: the bytes this process has requested through read calls so far,
// whether or not they came from the page cache. Returns -1 if the value is unreadable. The
// difference around one call gives what that call read.
long long ReadBytesSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp(QStringLiteral("/var/tmp/bench_icons.XXXXXX"));
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(dir);

    // 2 000 files: 500 libraries, 500 icon files, 900 text files named like
    // programs and libraries, 100 large files of 4 MiB without icons.
    QStringList files;
    const std::string lib = Library(8);
    // i picks the kind of file: 0 to 499 libraries, 500 to 999 icon files, 1000 to 1899 text, 1900
    // to 1999 large files. For example, i = 1001 gives text1001.exe, because 1001 is odd.
    for (int i = 0; i < 2000; ++i) {
        QString name;
        if (i < 500) {
            name = QStringLiteral("lib%1.dll").arg(i);
            Write(QDir(dir).filePath(name), lib);
        } else if (i < 1000) {
            name = QStringLiteral("icon%1.ico").arg(i);
            Write(QDir(dir).filePath(name), IcoFile(i));
        } else if (i < 1900) {
            name = QStringLiteral("text%1.%2").arg(i).arg(i % 2 ? QStringLiteral("exe") : QStringLiteral("dll"));
            // 2000 + i bytes plus CR LF, so the text files run from 3002 to 3901 bytes.
            Write(QDir(dir).filePath(name), std::string(2000 + i, 'a') + "\r\n");
        } else {
            name = QStringLiteral("big%1.exe").arg(i);
            // 4u << 20 is 4 MiB of zeros behind the two leading letters.
            std::string big(4u << 20, '\0');
            big[0] = 'M';
            big[1] = 'Z';
            Write(QDir(dir).filePath(name), big);
        }
        files << name;
    }

    // Warm both once, then the best of three.
    const QStringList small = files.mid(0, 1900);
    // cat gets the names relative to dir in one argument list, sends its output to /dev/null, and
    // is waited for without a time limit.
    auto catOf = [&](const QStringList& which) {
        QProcess cat;
        cat.setWorkingDirectory(dir);
        cat.setStandardOutputFile(QStringLiteral("/dev/null"));
        cat.start(QStringLiteral("cat"), which);
        cat.waitForFinished(-1);
    };
    auto catAll = [&] { catOf(files); };
    double catBest = 1e9, pruneBest = 1e9, catSmallBest = 1e9;
    int kept = 0;
    // This untimed cat reads every file once, so all timed runs start with the files in the page
    // cache.
    catAll();
    QDir::setCurrent(dir);
    TForm2 picker;
    // Three runs, keeping the lowest of each time. kept is the list's count after the last run.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        catAll();
        catBest = std::min(catBest, t.nsecsElapsed() / 1e6);
        t.restart();
        catOf(small);
        catSmallBest = std::min(catSmallBest, t.nsecsElapsed() / 1e6);
        // The directory and mask are set outside the timer; only DirectoryListBox1Change is timed.
        picker.FileListBox1->SetDirectory(dir);
        picker.FileListBox1->SetMask(QStringLiteral("*.*"));
        t.restart();
        picker.DirectoryListBox1Change(nullptr);
        pruneBest = std::min(pruneBest, t.nsecsElapsed() / 1e6);
        kept = picker.FileListBox1->count();
    }
    std::printf("files\t%d\tkept\t%d\n", static_cast<int>(files.size()), kept);
    // Per-file figures divide by the file count; for example, 900 ms over 2000 files prints 450.0
    // us/file.
    std::printf("cat\t%.1f ms\t%.1f us/file\n", catBest, catBest * 1000 / files.size());
    std::printf("cat, without the large files\t%.1f ms\t%.1f us/file\n", catSmallBest,
                catSmallBest * 1000 / small.size());
    std::printf("prune\t%.1f ms\t%.1f us/file\t%.2fx cat\n", pruneBest, pruneBest * 1000 / files.size(),
                pruneBest / catBest);

    // 1 GB without icons: a program header whose resources lie at the far
    // end, in a hole of zeros.
    const QString huge = QDir(dir).filePath(QStringLiteral("huge.exe"));
    {
        // Only this 4096-byte head is written. ftruncate then extends the file to 1 GiB with zeros
        // that are never written.
        std::string head(4096, '\0');
        auto put = [&](size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) head[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        head[0] = 'M';
        head[1] = 'Z';
        put(0x3C, 0x80, 4);
        head.replace(0x80, 4, std::string("PE\0\0", 4));
        put(0x86, 1, 2);       // one section
        put(0x94, 224, 2);     // optional header size
        put(0x98, 0x10B, 2);   // 32-bit
        put(0x98 + 92, 16, 4); // 16 directories
        put(0x98 + 96 + 16, 0x1000, 4);
        put(0x98 + 96 + 20, 0x100, 4);
        const size_t sec = 0x98 + 224;
        put(sec + 8, 0x100000, 4);
        put(sec + 12, 0x1000, 4);
        put(sec + 16, 0x100000, 4);
        // The values at sec + 16 and sec + 20 add up to 1 << 30, the size ftruncate gives the
        // file, so the range they describe ends at the file's last byte.
        put(sec + 20, (1u << 30) - 0x100000, 4);
        Write(huge, head);
        const int fd = ::open(QFile::encodeName(huge).constData(), O_WRONLY);
        // If the file cannot be opened or extended, the program ends with status 1.
        if (fd < 0 || ::ftruncate(fd, 1LL << 30) != 0) return 1;
        ::close(fd);
    }
    // read is the rchar difference around ExtractIconCount alone, so it counts only the bytes that
    // call requested.
    const long long before = ReadBytesSoFar();
    QElapsedTimer t;
    t.start();
    const int n = plat::ExtractIconCount(huge);
    const double ms = t.nsecsElapsed() / 1e6;
    const long long read = ReadBytesSoFar() - before;
    std::printf("1GB\t%d icons\t%.3f ms\t%lld bytes read\n", n, ms, read);
    // huge.exe is removed; the 2000 files stay unless the folder is the temporary one.
    QFile::remove(huge);
    return 0;
}
