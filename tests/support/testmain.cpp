// Runs the tests inside a headless application with the recording seam.
#include "resetseam.h"

#include "application.h"
#include "guiapplication.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Keeps a platform the caller chose and otherwise uses offscreen; it is set before the
    // QApplication below is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest runs first and takes its own flags out of argc and argv, so the application
    // sees only what is left.
    QApplication app(argc, argv);
    plat::UseFormStyle(app);
    plat::setSeam(&testing_support::fake());
    plat::SetActiveWindowSource([]() -> QWidget* { return QApplication::activeWindow(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::ResetSeam);
    return RUN_ALL_TESTS();
}
