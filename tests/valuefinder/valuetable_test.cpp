#include "valuetable.h"

#include "exceptions.h"
#include "tempdir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDir;

TEST(ValueTable, SavesCrLfLinesInCp1250AndLoadsTheSameItems) {
    TempDir dir;
    const QStringList items = {QStringLiteral("100 5"), QStringLiteral("200 -1"), QString::fromUtf8("złoto 7"),
                               QString()};
    const QString path = dir.file(QStringLiteral("t.qvn"));
    qvn::ValueTable::Save(path, items);
    EXPECT_EQ(dir.read(QStringLiteral("t.qvn")), "100 5\r\n200 -1\r\nz\xb3oto 7\r\n\r\n");
    EXPECT_EQ(qvn::ValueTable::Load(path), items);
    // Saving again replaces the file.
    qvn::ValueTable::Save(path, {QStringLiteral("1 2")});
    EXPECT_EQ(dir.read(QStringLiteral("t.qvn")), "1 2\r\n");
}

TEST(ValueTable, SaveAndLoadFailuresRaise) {
    TempDir dir;
    EXPECT_THROW(qvn::ValueTable::Save(QString(), {QStringLiteral("1 2")}), plat::EFCreateError);
    EXPECT_THROW(qvn::ValueTable::Save(dir.file(QStringLiteral("no/such/folder/t.qvn")), {}), plat::EFCreateError);
    EXPECT_THROW(qvn::ValueTable::Load(dir.file(QStringLiteral("none.qvn"))), plat::EFOpenError);
    // In the platform's Polish words, naming the file.
    try {
        qvn::ValueTable::Load(dir.file(QStringLiteral("none.qvn")));
        ADD_FAILURE();
    } catch (const plat::EFOpenError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Nie można otworzyć pliku %1.").arg(dir.file(QStringLiteral("none.qvn"))));
    }
    try {
        qvn::ValueTable::Save(QString(), {});
        ADD_FAILURE();
    } catch (const plat::EFCreateError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Nie można utworzyć pliku."));
    }
}

TEST(ValueTable, ComposesAnEntryFromBothTextsAsTyped) {
    EXPECT_EQ(qvn::ValueTableEntry::Compose(QStringLiteral("100"), QStringLiteral("5")), "100 5");
    EXPECT_EQ(qvn::ValueTableEntry::Compose(QStringLiteral(" 3.9"), QString()), " 3.9 ");
}

TEST(ValueTable, TakesAnEntryBackFromTheFileOnDisk) {
    TempDir dir;
    dir.write(QStringLiteral("t.qvn"), "100 5\r\n200 -1\r\n");
    const QString path = dir.file(QStringLiteral("t.qvn"));
    struct Case {
        int index;
        std::int64_t address, value;
    };
    // Past the file's entries both fields keep the last number read.
    const Case cases[] = {{0, 100, 5}, {1, 200, -1}, {2, -1, -1}, {7, -1, -1}, {-1, 100, 5}};
    for (const Case& c : cases) {
        const auto t = qvn::ValueTable::TakeEntry(path, c.index);
        EXPECT_EQ(t.address, c.address) << c.index;
        EXPECT_EQ(t.value, c.value) << c.index;
    }
    for (const QString& missing : {QString(), dir.file(QStringLiteral("none.qvn"))}) {
        const auto t = qvn::ValueTable::TakeEntry(missing, 1);
        EXPECT_EQ(t.address, 0);
        EXPECT_EQ(t.value, 0);
    }
}

TEST(ValueTable, WordsAreReadAsTypedNumbersAndOtherWordsLeaveTheLastNumber) {
    TempDir dir;
    dir.write(QStringLiteral("t.qvn"), "3.9 5\r\nzycie 2e1\r\n");
    const QString path = dir.file(QStringLiteral("t.qvn"));
    auto t = qvn::ValueTable::TakeEntry(path, 0);
    EXPECT_EQ(t.address, 3);
    EXPECT_EQ(t.value, 5);
    t = qvn::ValueTable::TakeEntry(path, 1);
    EXPECT_EQ(t.address, 5) << "a word is no number: the last one read stays";
    EXPECT_EQ(t.value, 20);
}

// An item with a line break inside stays one line, the break a blank.
TEST(ValueTable, ALineBreakInAnItemNeverSplitsIt) {
    for (const char* przerwa : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(przerwa);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("t.qvn"));
        const QString b = QString::fromLatin1(przerwa);
        qvn::ValueTable::Save(
            path, {QStringLiteral("100 5"), QStringLiteral("200") + b + QStringLiteral("7"), QStringLiteral("300 9")});
        const QString blank(b.size(), QLatin1Char(' '));
        EXPECT_EQ(dir.read(QStringLiteral("t.qvn")), "100 5\r\n200" + blank.toStdString() + "7\r\n300 9\r\n");
        EXPECT_EQ(qvn::ValueTable::Load(path),
                  (QStringList{QStringLiteral("100 5"), QStringLiteral("200") + blank + QStringLiteral("7"),
                               QStringLiteral("300 9")}));
        const qvn::ValueTable::Taken t = qvn::ValueTable::TakeEntry(path, 2);
        EXPECT_EQ(t.address, 300);
        EXPECT_EQ(t.value, 9);
    }
}

} // namespace
