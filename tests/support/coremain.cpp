// Runs the data and logic tests in a plain core application (no GUI) with
// the recording seam.
#include "resetseam.h"

#include "application.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    plat::setSeam(&testing_support::fake());
    ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::ResetSeam);
    return RUN_ALL_TESTS();
}
