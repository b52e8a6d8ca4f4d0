// Icon files as other tools make them: .ico files by icotool, Windows
// libraries by the MinGW resource compiler and linker, a hand-made 16-bit
// icon library; pixels compared with what icotool and wrestool extract.
#include "extracticon.h"
#include "iconfile.h"
#include "iconimage.h"
#include "registry.h"
#include "stockicons.h"
#include "winfolders.h"

#include "icontools.h"
#include "logcapture.h"
#include "tempdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cerrno>
#include <limits>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const QString kData = QStringLiteral(ICON_TEST_DATA);

// Built once for the whole suite: the tools take a while.
class IconFiles : public ::testing::Test {
protected:
    static inline TempDir* dir = nullptr;
    static QString F(const QString& name) { return dir->file(name); }

    static void SetUpTestSuite() {
        dir = new TempDir;
        const QString d = dir->path();
        ASSERT_TRUE(
            SavePng(d, QStringLiteral("q16.png"), QuarterImage(16, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF)));
        ASSERT_TRUE(
            SavePng(d, QStringLiteral("q32.png"), QuarterImage(32, 0xFF000080, 0xFF808000, 0xFFFFFF00, 0xFF008080)));
        ASSERT_TRUE(
            SavePng(d, QStringLiteral("q48.png"), QuarterImage(48, 0xFF000000, 0xFFFFFFFF, 0xFF800000, 0xFF00FF00)));
        ASSERT_TRUE(SavePng(d, QStringLiteral("g32.png"), GradientImage(32)));
        ASSERT_TRUE(SavePng(d, QStringLiteral("g64.png"), GradientImage(64)));
        // Several sizes and depths, one image kept as PNG.
        ASSERT_TRUE(MakeIco(d, QStringLiteral("multi.ico"),
                            {QStringLiteral("q16.png"), QStringLiteral("q32.png"), QStringLiteral("q48.png")},
                            {QStringLiteral("g64.png")}));
        ASSERT_TRUE(MakeIco(d, QStringLiteral("alpha.ico"), {QStringLiteral("g32.png"), QStringLiteral("q16.png")}));
        ASSERT_TRUE(MakeIco(d, QStringLiteral("pal8.ico"), {QStringLiteral("q32.png")}, {},
                            {QStringLiteral("-b"), QStringLiteral("8")}));
        ASSERT_TRUE(MakeIco(d, QStringLiteral("rgb24.ico"), {QStringLiteral("q32.png")}, {},
                            {QStringLiteral("-b"), QStringLiteral("24")}));
        ASSERT_TRUE(MakeIco(d, QStringLiteral("pngonly.ico"), {}, {QStringLiteral("g64.png")}));
        const QStringList rc{QStringLiteral("1 ICON \"multi.ico\""), QStringLiteral("2 ICON \"alpha.ico\""),
                             QStringLiteral("7 ICON \"pal8.ico\""), QStringLiteral("APPLE ICON \"rgb24.ico\"")};
        ASSERT_TRUE(MakeDll(d, QStringLiteral("x86_64-w64-mingw32"), QStringLiteral("icons64.dll"), rc));
        ASSERT_TRUE(MakeDll(d, QStringLiteral("i686-w64-mingw32"), QStringLiteral("icons32.dll"), rc));
        QFile::copy(kData + QStringLiteral("/two.icl"), F(QStringLiteral("two.icl")));
        dir->write(QStringLiteral("notes.txt"), "MZ is not enough\r\n");
        dir->write(QStringLiteral("empty.ico"), "");
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static QImage Ours(const QString& file, int index) {
        const std::optional<plat::IconImage> img = plat::ReadIconOfFile(F(file), index);
        return img ? plat::IconImageToQImage(*img) : QImage();
    }
};

TEST_F(IconFiles, CountsOfEveryKind) {
    struct Case {
        const char* file;
        int count;
    } cases[] = {
        {"multi.ico", 1},   {"alpha.ico", 1},   {"pngonly.ico", 1},  {"icons64.dll", 4},
        {"icons32.dll", 4}, {"two.icl", 2},     {"notes.txt", 0},    {"q32.png", 0},
        {"empty.ico", 0},   {"missing.ico", 0}, {"multi.ico.rc", 0}, {"icons64.dll.o", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::IconCountOfFile(F(QString::fromLatin1(c.file))), c.count) << c.file;
    EXPECT_EQ(plat::IconCountOfFile(dir->path()), 0) << "a folder";
}

// Our best 32 x 32 image against the image icotool extracts of that size.
TEST_F(IconFiles, PixelsAsIcotoolExtractsThem) {
    struct Case {
        const char* file;
        int index;
        const char* icoForTool; // the .ico whose image the icon shows
        int width;
    } cases[] = {
        {"multi.ico", 0, "multi.ico", 32}, // 4-bit of three sizes and a PNG
        {"alpha.ico", 0, "alpha.ico", 32}, // 32-bit with alpha
        {"pal8.ico", 0, "pal8.ico", 32},     {"rgb24.ico", 0, "rgb24.ico", 32},   {"pngonly.ico", 0, "pngonly.ico", 64},
        {"icons64.dll", 0, "multi.ico", 32}, // group order: 1, 2, 7, then the named one first
        {"icons32.dll", 1, "multi.ico", 32}, {"icons64.dll", 2, "alpha.ico", 32}, {"icons32.dll", 3, "pal8.ico", 32},
        {"icons64.dll", -7, "pal8.ico", 32}, // by resource number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.index));
        const QImage ours = Ours(QString::fromLatin1(c.file), c.index);
        const QImage tool = IcotoolImage(dir->path(), F(QString::fromLatin1(c.icoForTool)), c.width);
        ASSERT_FALSE(tool.isNull());
        EXPECT_TRUE(SamePixels(ours, tool));
    }
}

// The library's own groups as wrestool takes them out, so that the group
// order is the library's and not the order of our source files.
TEST_F(IconFiles, LibraryGroupsAsWrestoolExtractsThem) {
    struct Case {
        const char* file;
        int index;
        int group;
    } cases[] = {{"icons64.dll", 1, 1}, {"icons32.dll", 2, 2}, {"two.icl", 0, 1}, {"two.icl", 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.index));
        const QString ico = WrestoolGroup(dir->path(), F(QString::fromLatin1(c.file)), c.group);
        ASSERT_FALSE(ico.isEmpty());
        EXPECT_TRUE(SamePixels(Ours(QString::fromLatin1(c.file), c.index), IcotoolImage(dir->path(), ico, 32)));
    }
}

TEST_F(IconFiles, HandMadeIconLibraryPixels) {
    static const QRgb vga[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    const QImage a = Ours(QStringLiteral("two.icl"), 0);
    ASSERT_EQ(a.size(), QSize(32, 32));
    const QImage b = Ours(QStringLiteral("two.icl"), -5);
    ASSERT_EQ(b.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb wantA = x < 4 && y < 4 ? 0u : vga[x / 8 + 4 * (y / 8)];
            ASSERT_EQ(a.pixel(x, y), wantA) << x << "," << y;
            const QRgb wantB = (QRgb[]){0xFFFF0000, 0xFF00FF00, 0xFF0000FF}[(x + y) % 3];
            ASSERT_EQ(b.pixel(x, y), wantB) << x << "," << y;
        }
    EXPECT_TRUE(Ours(QStringLiteral("two.icl"), 2).isNull());
    EXPECT_TRUE(Ours(QStringLiteral("two.icl"), -2).isNull());
}

TEST_F(IconFiles, IndexesWithoutAnIcon) {
    constexpr int kLowest = std::numeric_limits<int>::min();
    for (const auto& [file, index] : std::vector<std::pair<const char*, int>>{{"multi.ico", 1},
                                                                              {"multi.ico", -1},
                                                                              {"icons64.dll", 4},
                                                                              {"icons64.dll", -3},
                                                                              {"notes.txt", 0},
                                                                              {"icons64.dll", kLowest},
                                                                              {"icons32.dll", kLowest},
                                                                              {"two.icl", kLowest},
                                                                              {"two.icl", -32768},
                                                                              {"two.icl", -32769},
                                                                              {"two.icl", -65536 - 5},
                                                                              {"multi.ico", kLowest}})
        EXPECT_TRUE(Ours(QString::fromLatin1(file), index).isNull()) << file << " " << index;
}

// The image drawn at 32 x 32: shrinking a larger one looks better than
// growing a smaller one, so any size from 32 up comes first, the nearest of
// them; the colours only between equal sizes.
TEST(BestIconImage, LargerBeforeSmallerThenColours) {
    struct Image {
        int width, height, bits;
    };
    struct Case {
        std::vector<Image> offered;
        int chosen;
    } cases[] = {
        {{{16, 16, 4}, {24, 24, 4}, {48, 48, 4}}, 2},
        {{{24, 24, 4}, {64, 64, 4}}, 1},
        {{{16, 16, 4}, {256, 256, 32}}, 1},
        {{{30, 30, 4}, {34, 34, 4}}, 1}, // equally far: the larger
        {{{34, 34, 4}, {30, 30, 4}}, 0},
        {{{16, 16, 4}, {48, 48, 4}}, 1},
        {{{48, 48, 32}, {64, 64, 32}}, 0},                             // the nearest larger
        {{{16, 16, 8}, {24, 24, 8}}, 1},                               // nothing larger: the largest smaller
        {{{16, 16, 4}, {32, 32, 1}, {48, 48, 32}, {256, 256, 32}}, 1}, // exactly 32
        {{{32, 32, 4}, {32, 32, 32}, {32, 32, 8}}, 1},
        {{{32, 32, 65535}, {32, 32, 32}}, 0},
        {{{16, 16, 65535}, {32, 32, 1}}, 1}, // a bit count cannot outweigh a size
        {{{48, 16, 32}, {24, 24, 32}}, 0},   // the longer side counts
        {{}, -1},
    };
    for (const Case& c : cases) {
        std::vector<plat::IconDirEntry> entries;
        for (const Image& i : c.offered) {
            plat::IconDirEntry e;
            e.width = i.width;
            e.height = i.height;
            e.bitCount = i.bits;
            entries.push_back(e);
        }
        std::string offered;
        for (const Image& i : c.offered) offered += std::to_string(i.width) + "/" + std::to_string(i.bits) + " ";
        EXPECT_EQ(plat::BestIconEntry(entries), c.chosen) << offered;
    }
}

// Damage made to real files: every prefix of a library, and headers that lie.
TEST_F(IconFiles, TruncatedFilesNeverGiveMore) {
    for (const char* name : {"icons64.dll", "icons32.dll", "two.icl", "multi.ico"}) {
        const std::string whole = dir->read(QString::fromLatin1(name));
        for (std::size_t n = 0; n < whole.size(); n += 7) {
            plat::MemoryIconSource src(std::string_view(whole).substr(0, n));
            const int count = plat::IconCount(src);
            EXPECT_LE(count, 4) << name << " " << n;
            for (int k = -1; k <= count; ++k) (void)plat::ReadIcon(src, k);
        }
    }
}

std::string Patched(std::string s, std::size_t at, std::initializer_list<int> bytes) {
    for (int b : bytes) {
        if (at < s.size()) s[at] = static_cast<char>(b);
        ++at;
    }
    return s;
}
std::uint32_t Le32(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8) |
           (static_cast<unsigned char>(s[at + 2]) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24);
}

TEST_F(IconFiles, LyingHeaders) {
    const std::string ico = dir->read(QStringLiteral("multi.ico"));
    const std::string png = dir->read(QStringLiteral("pngonly.ico"));
    const std::string dll = dir->read(QStringLiteral("icons32.dll"));
    const std::string icl = dir->read(QStringLiteral("two.icl"));
    const std::uint32_t pe = Le32(dll, 0x3C);
    // The resource section's header: find ".rsrc" and its raw offset.
    const std::size_t rsrcHeader = dll.find(".rsrc");
    ASSERT_NE(rsrcHeader, std::string::npos);
    const std::uint32_t root = Le32(dll, rsrcHeader + 20);
    struct Case {
        const char* what;
        std::string bytes;
        int count;  // -1: any
        bool icon0; // icon 0 still shows
    } cases[] = {
        {"ico: 65535 entries", Patched(ico, 4, {0xFF, 0xFF}), 0, false},
        {"ico: best image past the end", Patched(ico, 6 + 16 + 12, {0xFF, 0xFF, 0xFF, 0x7F}), 1, false},
        {"ico: best image of 2 GB", Patched(ico, 6 + 16 + 8, {0xFF, 0xFF, 0xFF, 0x7F}), 1, false},
        {"ico: another image of 2 GB", Patched(ico, 6 + 8, {0xFF, 0xFF, 0xFF, 0x7F}), 1, true},
        {"ico: a cursor", Patched(ico, 2, {2}), 0, false},
        {"png entry that does not decode", Patched(png, 6 + 16 + 0 + 30, {0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0, 1, 2, 3}),
         1, false},
        {"png entry claiming 100000 pixels wide", Patched(png, 22 + 16, {0, 1, 0x86, 0xA0}), 1, false},
        {"pe: header offset past the end", Patched(dll, 0x3C, {0xFF, 0xFF, 0xFF, 0xFF}), 0, false},
        {"pe: 65535 sections", Patched(dll, pe + 6, {0xFF, 0xFF}), 0, false},
        {"pe: root lists 65535 types", Patched(dll, root + 14, {0xFF, 0xFF}), 0, false},
        // The root's first entry (the icons) made to point at the root itself.
        {"pe: directory pointing at itself", Patched(dll, root + 16 + 4, {0, 0, 0, 0x80}), -1, false},
        {"ne: shift of 200", Patched(icl, 0x80, {200, 0}), 0, false},
        {"ne: 65535 icons of a type", Patched(icl, 0x80 + 4, {0xFF, 0xFF}), 0, false},
        {"ne: table offset past the end", Patched(icl, 0x40 + 0x24, {0xFF, 0xFF}), 0, false},
        {"ne: group data past the end", Patched(icl, 0x80 + 2 + 8 + 36 + 8, {0xFF, 0xFF}), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::MemoryIconSource src(c.bytes);
        const int n = plat::IconCount(src);
        if (c.count >= 0) {
            EXPECT_EQ(n, c.count);
        }
        const std::optional<plat::IconImage> img = plat::ReadIcon(src, 0);
        const bool shows = img && !plat::IconImageToQImage(*img).isNull();
        EXPECT_EQ(shows, c.icon0);
        for (int k = -2; k < 6; ++k) (void)plat::ReadIcon(src, k);
    }
}

// A pipe named like an icon file is no icon file and does not hold the reader up.
TEST_F(IconFiles, NonRegularFilesHoldNoIcon) {
    const QString fifo = F(QStringLiteral("pipe.ico"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(plat::IconCountOfFile(fifo), 0);
    EXPECT_FALSE(plat::ReadIconOfFile(fifo, 0));
    QFile::remove(fifo);
}

// A bare name not found as written comes from the system folder, where the
// stock shell library is written; wrestool reads it as a library too.
TEST_F(IconFiles, StockShellLibraryInTheSystemFolder) {
    TempRegistry registry;
    const QString before = QDir::currentPath();
    TempDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    EXPECT_EQ(plat::ExtractIconCount(QStringLiteral("shell32.dll")), plat::StockShellIconCount);
    const QString lib = plat::SystemFolder() + QStringLiteral("/shell32.dll");
    EXPECT_TRUE(QFileInfo(lib).isFile());
    EXPECT_EQ(plat::ExtractIconCount(QStringLiteral("SHELL32.DLL")), plat::StockShellIconCount);
    for (int k = 0; k < plat::StockShellIconCount; ++k) {
        const QImage img = plat::ExtractIconA(QStringLiteral("shell32.dll"), k);
        ASSERT_EQ(img.size(), QSize(32, 32)) << k;
        EXPECT_TRUE(SamePixels(img, plat::StockShellIcon(k))) << k;
    }
    const QString folder = WrestoolGroup(elsewhere.path(), lib, 4);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(SamePixels(IcotoolImage(elsewhere.path(), folder, 32), plat::StockShellIcon(3)));
    // Another bare name is not made up.
    EXPECT_EQ(plat::ExtractIconCount(QStringLiteral("moricons.dll")), 0);
    QDir::setCurrent(before);
}

// A stock library that cannot be written leaves its reason in the log only.
TEST_F(IconFiles, UnwritableStockLibraryIsLogged) {
    TempDir dir;
    dir.write(QStringLiteral("plik"), "x"); // a file where the folder should be
    testing_support::LogCapture log(QStringLiteral("platform.icons.debug=true"));
    EXPECT_FALSE(plat::WriteStockShellLibrary(dir.file(QStringLiteral("plik/shell32.dll"))));
    EXPECT_TRUE(
        log.has(QStringLiteral("platform.icons"), {QStringLiteral("not written"), QStringLiteral("shell32.dll")}))
        << log.dump();
}

// The library is written under the registry store's lock, as every file in
// the store's folders, so the store's sweep of leftovers never takes its
// temporary file: without the lock nothing is written.
TEST_F(IconFiles, StockLibraryIsWrittenOnlyUnderTheStoresLock) {
    TempRegistry registry;
    ASSERT_TRUE(QDir().mkpath(plat::SystemFolder()));
    const QString lib = plat::SystemFolder() + QLatin1Char('/') + plat::StockShellLibraryName();
    static int locks = 0;
    locks = 0;
    plat::RegistryStore::SetLockCall([](int, int) {
        ++locks;
        errno = EIO;
        return -1;
    });
    testing_support::LogCapture log(QStringLiteral("platform.icons.debug=true"));
    const bool written = plat::WriteStockShellLibrary(lib);
    plat::RegistryStore::SetLockCall(nullptr);
    EXPECT_FALSE(written);
    EXPECT_GE(locks, 1);
    EXPECT_TRUE(QDir(plat::SystemFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(log.has(QStringLiteral("platform.icons"), {QStringLiteral("not written")})) << log.dump();
    EXPECT_TRUE(plat::WriteStockShellLibrary(lib));
    EXPECT_EQ(plat::IconCountOfFile(lib), plat::StockShellIconCount);
}

} // namespace
