// Runs the tests inside a headless application with the recording seam.
#include "fakeseam.h"

#include "application.h"

#include <QApplication>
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
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    plat::setSeam(&testing_support::fake());
    plat::SetActiveWindowSource([]() -> QWidget* { return QApplication::activeWindow(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetSeam);
    return RUN_ALL_TESTS();
}
