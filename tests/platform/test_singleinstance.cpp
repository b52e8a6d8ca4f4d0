#include "singleinstance.h"
#include "tempdir.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace plat;

TEST(SingleInstance, ASecondHolderIsToldAndAKilledHolderLeavesNothing) {
    testing_support::TempDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QProcess holder;
    holder.start(QStringLiteral(PLATFORM_PEER), {QStringLiteral("hold"), QStringLiteral("TestInstance")});
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    EXPECT_EQ(holder.readAll().trimmed(), "0");
    {
        SingleInstance second(QStringLiteral("TestInstance"));
        EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(second.Held());
        SingleInstance other(QStringLiteral("OtherName"));
        EXPECT_EQ(other.LastError(), 0u);
    }
    holder.kill(); // no chance to clean up
    ASSERT_TRUE(holder.waitForFinished(20000));
    SingleInstance third(QStringLiteral("TestInstance"));
    EXPECT_EQ(third.LastError(), 0u);
    EXPECT_TRUE(third.Held());
    third.Close();
    SingleInstance fourth(QStringLiteral("TestInstance"));
    EXPECT_EQ(fourth.LastError(), 0u);
    qunsetenv("XDG_RUNTIME_DIR");
}
