/*
 * Tests the desktop seam: message box styles and their answers, the error box shown for exceptions
 * that escape `Guarded`, Polish button texts and font substitutes, file dialog filter names, and
 * the application icon stored under the data home. Each test that opens a modal dialog first
 * queues a zero-delay timer and then makes the blocking call. The timer's callback runs inside the
 * dialog's event loop, where it inspects the dialog and closes it. Boxes from `Guarded` and
 * `ShowMessage` are recorded in `fake().boxes` in the order they are shown.
 */
#include "application.h"
#include "desktopseam.h"
#include "guiapplication.h"
#include "exceptions.h"
#include "fakeseam.h"
#include "tempdir.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QThread>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <cerrno>
#include <functional>
#include <ios>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

using namespace plat;
using testing_support::fake;

// The desktop's box: the buttons and default button that the Windows style
// asks for, and the answer code of the button pressed.
TEST(DesktopMessageBox, StylesGiveTheirButtonsAndAnswers) {
    // `flags` is the style, `buttons` the expected button count, `press` either -1 for the default
    // button or an index into `order`, and `answer` the expected return code. For example,
    // MB_OKCANCEL | MB_DEFBUTTON2 with -1 clicks the second button, Cancel, and expects IDCANCEL.
    struct Case {
        unsigned flags;
        int buttons;
        int press;
        int answer;
        QMessageBox::Icon icon;
    } cases[] = {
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
        // `MessageBox` blocks, so this callback only fires once the box's own loop runs. The
        // reference captures stay valid because the call returns only after the click. An ASSERT
        // here leaves only the lambda.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenButtons = static_cast<int>(box->buttons().size());
            seenIcon = box->icon();
            // -1 presses the default button; otherwise by position in Yes, No, Cancel, Ok.
            const QMessageBox::StandardButton order[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                                                         QMessageBox::Ok};
            QAbstractButton* b =
                c.press < 0 ? static_cast<QAbstractButton*>(box->defaultButton()) : box->button(order[c.press]);
            ASSERT_NE(b, nullptr);
            b->click();
        });
        EXPECT_EQ(desktop.MessageBox(nullptr, QStringLiteral("t"), QStringLiteral("c"), c.flags), c.answer) << c.flags;
        EXPECT_EQ(seenButtons, c.buttons);
        EXPECT_EQ(seenIcon, c.icon);
    }
}

// The second `Guarded` still runs, so `after` shows that the program goes on after an error box.
// The shown text gains a final full stop, and the caption comes from `SetTitle`.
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
    // A plain message keeps the same caption but uses MB_OK without the stop icon.
    ShowMessage(QStringLiteral("hello"));
    EXPECT_EQ(fake().boxes[1].caption, QStringLiteral("Kestrova"));
    EXPECT_EQ(fake().boxes[1].flags, MB_OK);
}

// The C++ library's exceptions are shown in Polish; the platform's own
// texts are shown as they stand.
TEST(StandardErrorBox, TheLibrarysExceptionsInPolish) {
    struct Case {
        std::function<void()> raise;
        const char* text;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "Za mało pamięci."},
        {[] { (void)std::vector<int>(2).at(5); }, "Wartość poza dopuszczalnym zakresem."},
        {[] { (void)std::string("abc").substr(7); }, "Wartość poza dopuszczalnym zakresem."},
        {[] { std::string().reserve(std::string().max_size() + 1); }, "Przekroczony dopuszczalny rozmiar danych."},
        {[] { (void)std::stoi("x"); }, "Nieprawidłowy argument."},
        {[] { throw std::overflow_error("overflow"); }, "Przepełnienie."},
        {[] { throw std::system_error(ENOSPC, std::generic_category()); }, "Brak miejsca na dysku."},
        {[] { throw std::ios_base::failure("stream"); }, "Błąd wejścia-wyjścia."},
        {[] { std::function<void()>()(); }, "Wewnętrzny błąd programu."},
        {[] { throw Exception(QStringLiteral("Invalid data type for 'n'")); }, "Invalid data type for 'n'."},
    };
    // Clearing before each case makes index 0 this case's box, and the size check proves exactly
    // one box per exception.
    for (const Case& c : cases) {
        fake().boxes.clear();
        Guarded(c.raise);
        ASSERT_EQ(fake().boxes.size(), 1u) << c.text;
        EXPECT_EQ(fake().boxes[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(fake().boxes[0].flags, MB_OK | MB_ICONSTOP);
    }
}

// `InitQtApplication` runs on the live application before the box is built, so its buttons take
// the Polish texts. The '&' is stripped because a mnemonic marker may sit in the text.
TEST(QtApplication, PolishButtonsAndTheFormsFonts) {
    InitQtApplication(*qApp);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Nie"));
    // `QFontInfo` reports the family actually matched, which shows the substitution and not just
    // the requested name.
    for (const char* family : {"MS Sans Serif", "Arial CE"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(family))).family(), QStringLiteral("Liberation Sans")) << family;
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman CE"))).family(), QStringLiteral("Liberation Serif"));
}

// The file dialog's filter box shows each filter's name as the program
// wrote it, the patterns not repeated after it.
TEST(DesktopFileDialog, FilterNamesReadAsWritten) {
    // `filter` holds name|patterns pairs separated by '|', and `shown` is the combo's expected
    // item texts in order.
    struct Case {
        const char* filter;
        QStringList shown;
    } cases[] = {
        {"Wszystkie pliki (*.*)|*.*", {QStringLiteral("Wszystkie pliki (*.*)")}},
        {"Tablice QVN|*.qvn", {QStringLiteral("Tablice QVN")}},
        {"Obrazy|*.bmp;*.jpg|Wszystkie pliki (*.*)|*.*",
         {QStringLiteral("Obrazy"), QStringLiteral("Wszystkie pliki (*.*)")}},
    };
    DesktopSeam desktop;
    for (const Case& c : cases) {
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            // The filter combo is found by its object name; a dialog without that child fails the
            // assert.
            auto* box = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(box, nullptr);
            for (int i = 0; i < box->count(); ++i) seen << box->itemText(i);
            // Rejecting makes `FileDialog` return an empty result, which the caller checks.
            dlg->reject();
        });
        FileDialogRequest r;
        r.filter = QString::fromUtf8(c.filter);
        EXPECT_TRUE(desktop.FileDialog(nullptr, r).isEmpty());
        EXPECT_EQ(seen, c.shown) << c.filter;
    }
}

// The program's icon reaches its windows and the user's icon theme, where
// desktop entries find it by name; an unchanged icon is not written again.
TEST(ApplicationIcon, SetForTheWindowsAndStoredForTheDesktop) {
    // Pointing XDG_DATA_HOME at a temporary folder keeps the icon out of the real theme. The saved
    // value is put back at the end, or the variable is unset if it was absent.
    testing_support::TempDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QPixmap face(64, 64);
    face.fill(QColor(255, 200, 0));
    SetApplicationIcon(QIcon(face), QStringLiteral("probe"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // The 64x64 source is scaled to each size; the centre pixel keeps the fill colour.
    for (int size : {32, 48}) {
        const QString png = data.file(QStringLiteral("icons/hicolor/%1x%1/apps/probe.png").arg(size));
        const QImage image(png);
        ASSERT_FALSE(image.isNull()) << png.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(size / 2, size / 2), QColor(255, 200, 0));
    }
    const QString png32 = data.file(QStringLiteral("icons/hicolor/32x32/apps/probe.png"));
    const QDateTime first = QFileInfo(png32).lastModified();
    // The pause lets a rewrite show up as a later modification time, so an equal time means the
    // file was not written again.
    QThread::msleep(20);
    SetApplicationIcon(QIcon(face), QStringLiteral("probe"));
    EXPECT_EQ(QFileInfo(png32).lastModified(), first);
    // Clearing the window icon keeps later tests from seeing this one.
    QApplication::setWindowIcon(QIcon());
    if (saved.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", saved);
}
