/*
 * Tests TIniFile against real files in temporary folders. Writes stay in memory until UpdateFile,
 * which puts a new key after the last key line of its section and a new section at the end, keeps
 * lines it does not understand, and ends every line with CRLF. Section and key names match without
 * regard to case. Unreadable paths are flagged and never replaced, and write failures throw
 * EFCreateError with a Polish message naming the file.
 */
#include "exceptions.h"
#include "inifile.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace plat;
using testing_support::TempDir;

// "one" and "ONE" both land in [One], and k1 keeps the spelling it was first written with while
// only its value changes to "new".
TEST(IniFile, WrittenFromScratchInOrderOfWriting) {
    TempDir dir;
    TIniFile ini(dir.file("a.ini"));
    ini.WriteString(QStringLiteral("One"), QStringLiteral("k1"), QStringLiteral("v1"));
    ini.WriteString(QStringLiteral("Two"), QStringLiteral("k2"), QStringLiteral("v2"));
    ini.WriteString(QStringLiteral("one"), QStringLiteral("k3"), QStringLiteral("v3"));
    ini.WriteString(QStringLiteral("ONE"), QStringLiteral("K1"), QStringLiteral("new"));
    EXPECT_FALSE(dir.exists("a.ini")) << "nothing reaches the file before UpdateFile";
    ini.UpdateFile();
    EXPECT_EQ(dir.read("a.ini"), "[One]\r\nk1=new\r\nk3=v3\r\n[Two]\r\nk2=v2\r\n");
}

// z=3 is inserted right after x=9, the last key of [S], not after the comment or the blank line.
// Stray text before the first section passes through unchanged, and LF endings come out as CRLF.
TEST(IniFile, ExistingLinesStayInPlaceAndGarbageSurvives) {
    TempDir dir;
    dir.write("a.ini", "garbage before\n[S]\nx=1\n; note\nnot a key\n\n[T]\ny=2\n");
    TIniFile ini(dir.file("a.ini"));
    ini.WriteString(QStringLiteral("s"), QStringLiteral("z"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("X"), QStringLiteral("9"));
    ini.UpdateFile();
    EXPECT_EQ(dir.read("a.ini"), "garbage before\r\n[S]\r\nx=9\r\nz=3\r\n; note\r\nnot a key\r\n\r\n[T]\r\ny=2\r\n");
}

TEST(IniFile, ReadingTextsAndIntegers) {
    TempDir dir;
    // The value of "bytes" is read as Windows-1250 text, so toCp1250 gives back the same four
    // bytes.
    dir.write("a.ini", "[S]\n  Name  =  spaced value  \nq=\"quoted\"\nhex=0x1F\nneg=-5\nbad=12abc\nhuge=99999999999\n"
                       "empty=\nbytes=\xB3\xF3\xBF\x81\n");
    const TIniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("NAME"), QStringLiteral("d")),
              QStringLiteral("spaced value"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("q"), QString()), QStringLiteral("quoted"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(toCp1250(ini.ReadString(QStringLiteral("S"), QStringLiteral("bytes"), QString())), "\xB3\xF3\xBF\x81");
    // ReadInteger gives back the default 7 for trailing junk, a value beyond int range, an empty
    // value and a missing key. A 0x prefix reads as hex, so 0x1F gives 31.
    struct Case {
        const char* key;
        int expected;
    } cases[] = {
        {"hex", 31}, {"neg", -5}, {"bad", 7}, {"huge", 7}, {"empty", 7}, {"missing", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QString::fromLatin1(c.key), 7), c.expected) << c.key;
}

TEST(IniFile, AFailedWriteNamesTheFileAndKeepsTheOld) {
    TempDir dir;
    dir.write("blocker", "x");
    // "blocker" is a regular file, so nothing can be created under it. The message must carry the
    // file's name and the system's reason, and the file in the way keeps its one byte.
    TIniFile ini(dir.file("blocker/Kestrova.ini"));
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Kestrova.ini")));
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Nie można utworzyć pliku"))) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.endsWith(QStringLiteral(": Część ścieżki nie jest katalogiem.")))
            << e.Message.toStdString();
    }
    EXPECT_EQ(dir.read("blocker"), "x");
}

// Hex is read as a 32-bit pattern, so 0xFFFFFFFF wraps to -1 and 0x80000000 to INT_MIN, while a
// 33rd bit fails. A sign is allowed only before decimal digits, and those must fit in int.
TEST(IniFile, IntegerTexts) {
    struct Case {
        QString text;
        bool ok;
        int value;
    } cases[] = {
        {QStringLiteral("0x1f"), true, 31},
        {QStringLiteral("0XFFFFFFFF"), true, -1},
        {QStringLiteral("0x80000000"), true, INT_MIN},
        {QStringLiteral("0x-5"), false, 0},
        {QStringLiteral("0x 5"), false, 0},
        {QStringLiteral("0x+5"), false, 0},
        {QStringLiteral("0x"), false, 0},
        {QStringLiteral("0x100000000"), false, 0},
        {QStringLiteral("0x5g"), false, 0},
        {QStringLiteral("-2147483648"), true, INT_MIN},
        {QStringLiteral("2147483647"), true, INT_MAX},
        {QStringLiteral("2147483648"), false, 0},
        {QStringLiteral("-2147483649"), false, 0},
        {QStringLiteral("+7"), true, 7},
        {QStringLiteral("-"), false, 0},
        {QStringLiteral("1 2"), false, 0},
        // Trimmed by the one rule: code 32 or less, nothing else.
        {QStringLiteral("\t\x01 12\r"), true, 12},
        {QString(QChar(0xA0)) + QStringLiteral("12"), false, 0},
    };
    // v is checked only when parsing succeeds; nothing is asserted about it on failure.
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(TIniFile::ParseInteger(c.text, v), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text.toStdString();
        }
    }
}

TEST(IniFile, AFileThatCannotBeReadIsReportedAndNeverReplaced) {
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
    };
    // The same path serves both cases, so each pass deletes its pipe or folder at the end; the
    // remove and the rmdir each fail harmlessly on the other kind.
    for (const Case& c : cases) {
        const QString path = dir.file(QStringLiteral("Kestrova.ini"));
        c.make(path);
        TIniFile ini(path);
        EXPECT_TRUE(ini.Unreadable()) << c.what;
        EXPECT_TRUE(ini.ReadError().startsWith(QStringLiteral("Nie można odczytać pliku")))
            << ini.ReadError().toStdString();
        // A path that cannot be read acts as an empty file for reading, but UpdateFile must throw
        // rather than put a regular file in place of the pipe or folder.
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_THROW(ini.UpdateFile(), EFCreateError) << c.what;
        EXPECT_FALSE(QFileInfo(path).isFile()) << c.what << " replaced";
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

// A value with a line break inside is written as one line, the break a
// blank: no new section or key comes into the file.
TEST(IniFile, ALineBreakInAValueNeverSplitsTheLine) {
    // Each break kind is tried: a lone CR, a lone LF, and CRLF, which has two characters.
    for (const char* przerwa : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(przerwa);
        TempDir dir;
        const QString path = dir.file("Kestrova.ini");
        const QString b = QString::fromLatin1(przerwa);
        {
            TIniFile ini(path);
            ini.WriteString(QStringLiteral("Szybkie wybieranie"), QStringLiteral("Nazwa1"),
                            QStringLiteral("Mama") + b + QStringLiteral("[Terminy]") + b +
                                QStringLiteral("ZAKRES=365"));
            ini.WriteString(QStringLiteral("Szybkie wybieranie"), QStringLiteral("Telefon1"), QStringLiteral("12"));
            ini.UpdateFile();
        }
        // Every character of the break becomes one blank, so CRLF leaves two spaces between the
        // pieces.
        const std::string blank(b.size(), ' ');
        EXPECT_EQ(dir.read("Kestrova.ini"), "[Szybkie wybieranie]\r\nNazwa1=Mama" + blank + "[Terminy]" + blank +
                                                "ZAKRES=365\r\nTelefon1=12\r\n");
        TIniFile back(path);
        EXPECT_EQ(back.ReadString(QStringLiteral("Szybkie wybieranie"), QStringLiteral("Nazwa1"), QString()),
                  QStringLiteral("Mama") + QString::fromStdString(blank) + QStringLiteral("[Terminy]") +
                      QString::fromStdString(blank) + QStringLiteral("ZAKRES=365"));
        EXPECT_EQ(back.ReadString(QStringLiteral("Szybkie wybieranie"), QStringLiteral("Telefon1"), QString()),
                  QStringLiteral("12"));
        // The "[Terminy]" inside the value never became a section, so the default "none" comes
        // back.
        EXPECT_EQ(back.ReadString(QStringLiteral("Terminy"), QStringLiteral("ZAKRES"), QStringLiteral("none")),
                  QStringLiteral("none"));
    }
}
