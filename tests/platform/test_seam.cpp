#include "application.h"
#include "desktopseam.h"
#include "guiapplication.h"
#include "exceptions.h"
#include "fakeseam.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace plat;
using testing_support::fake;

// The desktop's box: the buttons and default button that the Windows style
// asks for, and the answer code of the button pressed.
TEST(DesktopMessageBox, StylesGiveTheirButtonsAndAnswers) {
    struct Case { unsigned flags; int buttons; int press; int answer; QMessageBox::Icon icon; } cases[] = {
        {MB_OK, 1, -1, IDOK, QMessageBox::NoIcon},
        {MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2, 2, -1, IDCANCEL, QMessageBox::Critical},
        {MB_YESNO | MB_ICONQUESTION, 2, -1, IDYES, QMessageBox::Question},
        {MB_YESNOCANCEL | MB_ICONQUESTION, 3, 1, IDNO, QMessageBox::Question},
        {MB_OK | MB_ICONEXCLAMATION, 1, -1, IDOK, QMessageBox::Warning},
        {MB_OK | MB_ICONINFORMATION, 1, -1, IDOK, QMessageBox::Information},
    };
    DesktopSeam desktop;
    for (const Case& c : cases) {
        int seenButtons = -1;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenButtons = static_cast<int>(box->buttons().size());
            seenIcon = box->icon();
            // -1 presses the default button; otherwise by position in Yes, No, Cancel, Ok.
            const QMessageBox::StandardButton order[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok};
            QAbstractButton* b = c.press < 0 ? static_cast<QAbstractButton*>(box->defaultButton()) : box->button(order[c.press]);
            ASSERT_NE(b, nullptr);
            b->click();
        });
        EXPECT_EQ(desktop.MessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), c.flags), c.answer) << c.flags;
        EXPECT_EQ(seenButtons, c.buttons);
        EXPECT_EQ(seenIcon, c.icon);
    }
}

TEST(StandardErrorBox, AnEscapedExceptionIsShownAndTheProgramGoesOn) {
    Application::SetTitle(QStringLiteral("Kestrova"));
    bool after = false;
    Guarded([] { throw EConvertError(QStringLiteral("'x' is not a valid date")); });
    Guarded([&] { after = true; });
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("'x' is not a valid date."));
    EXPECT_EQ(fake().boxes[0].caption, QStringLiteral("Kestrova"));
    EXPECT_EQ(fake().boxes[0].flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(after);
    ShowMessage(QStringLiteral("hello"));
    EXPECT_EQ(fake().boxes[1].caption, QStringLiteral("Kestrova"));
    EXPECT_EQ(fake().boxes[1].flags, MB_OK);
}

TEST(QtApplication, PolishButtonsAndTheFormsFonts) {
    InitQtApplication(*qApp);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Nie"));
    for (const char* family : {"MS Sans Serif", "Arial CE"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(family))).family(), QStringLiteral("Liberation Sans")) << family;
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman CE"))).family(), QStringLiteral("Liberation Serif"));
}
