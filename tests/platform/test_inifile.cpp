#include "exceptions.h"
#include "inifile.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace plat;
using testing_support::TempDir;

TEST(IniFile, WrittenFromScratchInOrderOfWriting) {
    TempDir dir;
    TIniFile ini(dir.file("a.ini"));
    ini.WriteString(QStringLiteral("One"), QStringLiteral("k1"), QStringLiteral("v1"));
    ini.WriteString(QStringLiteral("Two"), QStringLiteral("k2"), QStringLiteral("v2"));
    ini.WriteString(QStringLiteral("one"), QStringLiteral("k3"), QStringLiteral("v3"));
    ini.WriteString(QStringLiteral("ONE"), QStringLiteral("K1"), QStringLiteral("new"));
    EXPECT_EQ(dir.read("a.ini"), "[One]\r\nk1=new\r\nk3=v3\r\n[Two]\r\nk2=v2\r\n");
}

TEST(IniFile, ExistingLinesStayInPlaceAndGarbageSurvives) {
    TempDir dir;
    dir.write("a.ini", "garbage before\n[S]\nx=1\n; note\nnot a key\n\n[T]\ny=2\n");
    TIniFile ini(dir.file("a.ini"));
    ini.WriteString(QStringLiteral("s"), QStringLiteral("z"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("X"), QStringLiteral("9"));
    EXPECT_EQ(dir.read("a.ini"), "garbage before\r\n[S]\r\nx=9\r\nz=3\r\n; note\r\nnot a key\r\n\r\n[T]\r\ny=2\r\n");
}

TEST(IniFile, ReadingTextsAndIntegers) {
    TempDir dir;
    dir.write("a.ini",
              "[S]\n  Name  =  spaced value  \nq=\"quoted\"\nhex=0x1F\nneg=-5\nbad=12abc\nhuge=99999999999\n"
              "empty=\nbytes=\xB3\xF3\xBF\x81\n");
    const TIniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("NAME"), QStringLiteral("d")), QStringLiteral("spaced value"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("q"), QString()), QStringLiteral("quoted"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(toCp1250(ini.ReadString(QStringLiteral("S"), QStringLiteral("bytes"), QString())), "\xB3\xF3\xBF\x81");
    struct Case { const char* key; int expected; } cases[] = {
        {"hex", 31}, {"neg", -5}, {"bad", 7}, {"huge", 7}, {"empty", 7}, {"missing", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QString::fromLatin1(c.key), 7), c.expected) << c.key;
}

TEST(IniFile, AFailedWriteNamesTheFileAndKeepsTheOld) {
    TempDir dir;
    dir.write("blocker", "x");
    TIniFile ini(dir.file("blocker/Kestrova.ini"));
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Kestrova.ini")));
    }
    EXPECT_EQ(dir.read("blocker"), "x");
}
