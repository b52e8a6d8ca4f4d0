/*
 * Checks the helpers that edit and show a save file. Typed text is parsed with AddressFromText and
 * ByteFromText. WriteSaveByte then stores the low 8 bits of the value at that address, lengthening
 * or creating the file, and ReadSaveByte gives a byte only where one exists. SaveFileLines gives
 * the text up to the first zero byte, split at line ends. A failure shows as false, an empty
 * optional or an EFOpenError exception.
 */
#include "byteeditor.h"

#include "exceptions.h"
#include "numbertext.h"
#include "tempdir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing_support::TempDir;

TEST(ByteEditor, WritesTheLow8BitsOfTheTypedValueAndReadsItBackSigned) {
    struct Case {
        const char* typed;
        unsigned char stored;
        int shown;
    };
    // Each case writes at address 10 of 20 'a' bytes. For example, "300" is stored as 300 - 256 =
    // 44, "256" as 0, and "128" as 0x80, which reads back signed as -128; "abc" stores 0.
    const Case cases[] = {{"-1", 0xFF, -1},    {"255", 0xFF, -1}, {"256", 0x00, 0}, {"127", 0x7F, 127},
                          {"128", 0x80, -128}, {"300", 44, 44},   {"abc", 0, 0}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string before(20, 'a');
        dir.write(QStringLiteral("g.sav"), before);
        const QString path = dir.file(QStringLiteral("g.sav"));
        ASSERT_TRUE(qvn::WriteSaveByte(path, qvn::AddressFromText(QStringLiteral("10")),
                                       qvn::ByteFromText(QString::fromLatin1(c.typed))));
        std::string expected = before;
        expected[10] = static_cast<char>(c.stored);
        EXPECT_EQ(dir.read(QStringLiteral("g.sav")), expected) << c.typed;
        const auto back = qvn::ReadSaveByte(path, 10);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(static_cast<std::int8_t>(*back), c.shown) << c.typed;
    }
}

TEST(ByteEditor, WritingPastTheEndLengthensTheFile) {
    TempDir dir;
    const std::string before = "0123456789";
    dir.write(QStringLiteral("g.sav"), before);
    ASSERT_TRUE(qvn::WriteSaveByte(dir.file(QStringLiteral("g.sav")), 20, 0x42));
    const std::string after = dir.read(QStringLiteral("g.sav"));
    // Address 20 in a 10-byte file gives 21 bytes; only the first ten and the last are checked.
    ASSERT_EQ(after.size(), 21u);
    EXPECT_EQ(after.substr(0, 10), before);
    EXPECT_EQ(after[20], '\x42');
}

TEST(ByteEditor, WritingToAMissingFileCreatesIt) {
    TempDir dir;
    ASSERT_TRUE(qvn::WriteSaveByte(dir.file(QStringLiteral("new.sav")), 3, 7));
    // Address 3 in a new file puts three zero bytes before the 0x07.
    EXPECT_EQ(dir.read(QStringLiteral("new.sav")), std::string("\0\0\0\x07", 4));
}

TEST(ByteEditor, NoByteIsWrittenOrReadWhereThereIsNone) {
    TempDir dir;
    dir.write(QStringLiteral("g.sav"), "abc");
    const QString path = dir.file(QStringLiteral("g.sav"));
    // A negative address (typed or from the low 32 bits) names no byte.
    EXPECT_FALSE(qvn::WriteSaveByte(path, -1, 1));
    // 4294967295 has all 32 bits set, so as a signed address it is -1 and fails the same way; the
    // file stays "abc".
    EXPECT_FALSE(qvn::WriteSaveByte(path, qvn::AddressFromText(QStringLiteral("4294967295")), 1));
    EXPECT_EQ(dir.read(QStringLiteral("g.sav")), "abc");
    // No save file chosen: nothing is created.
    EXPECT_FALSE(qvn::WriteSaveByte(QString(), 0, 1));
    EXPECT_FALSE(qvn::WriteSaveByte(dir.path(), 0, 1)) << "a folder is no save file";

    EXPECT_FALSE(qvn::ReadSaveByte(path, -1).has_value());
    // The 3-byte file ends at index 2, so address 3 has no byte while address 2 reads 'c'.
    EXPECT_FALSE(qvn::ReadSaveByte(path, 3).has_value());
    EXPECT_FALSE(qvn::ReadSaveByte(dir.file(QStringLiteral("none.sav")), 0).has_value());
    EXPECT_FALSE(qvn::ReadSaveByte(QString(), 0).has_value());
    EXPECT_EQ(qvn::ReadSaveByte(path, 2).value_or(0), 'c');

    // A named pipe is no save file either, and waits for nobody.
    const QString fifo = dir.file(QStringLiteral("pipe.sav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(qvn::ReadSaveByte(fifo, 0).has_value());
    EXPECT_FALSE(qvn::WriteSaveByte(fifo, 0, 1));
    EXPECT_THROW(qvn::SaveFileLines(fifo), plat::EFOpenError);
}

TEST(Monitor, ShowsTheTextUpToTheFirstZeroByteSplitAtLineEnds) {
    TempDir dir;
    // The 31 bytes mix CRLF, lone CR and lone LF endings. The \xb9 byte comes out as ą, and the
    // empty line between two LFs is kept. Everything from the zero byte on, "mno" and "pqr"
    // included, is dropped.
    dir.write(QStringLiteral("g.sav"), std::string("abc\r\ndef\rghi\n\xb9le\n\njkl\0mno\r\npqr", 31));
    EXPECT_EQ(qvn::SaveFileLines(dir.file(QStringLiteral("g.sav"))),
              QStringList({"abc", "def", "ghi", QString::fromUtf8("ąle"), "", "jkl"}));
    dir.write(QStringLiteral("z.sav"), std::string("\0abc", 4));
    // A zero byte at the very start leaves no lines at all, not one empty line.
    EXPECT_TRUE(qvn::SaveFileLines(dir.file(QStringLiteral("z.sav"))).isEmpty());
    EXPECT_THROW(qvn::SaveFileLines(dir.file(QStringLiteral("none.sav"))), plat::EFOpenError);
    EXPECT_THROW(qvn::SaveFileLines(QString()), plat::EFOpenError);
}

} // namespace
