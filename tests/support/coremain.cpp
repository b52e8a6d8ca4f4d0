// Runs the data and logic tests in a plain core application (no GUI) with
// the recording seam.
#include "fakeseam.h"

#include "application.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
class ResetSeam : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        testing_support::fake().Reset();
        plat::setSeam(&testing_support::fake());
        plat::Application::ResetTerminated();
    }
};
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    plat::setSeam(&testing_support::fake());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetSeam);
    return RUN_ALL_TESTS();
}
