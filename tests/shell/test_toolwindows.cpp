// Every tool window, however it is closed (its button, Esc where it takes
// it, the window manager's close box or Alt+F4), goes through its close
// handler: the window is freed, its global cleared and the idle face back.
// Each asks for no minimise and maximise buttons, on Wayland for a close
// button only. Run headless and on a Wayland compositor.
#include "fakeseam.h"
#include "tempdir.h"
#include "appointments/unit_bio.h"
#include "appointments/unit_kalk.h"
#include "appointments/unit_terminy.h"
#include "contacts/unit_nota.h"
#include "contacts/unit_szybkie.h"
#include "shell/opentoolwindow.h"
#include "shell/unit_inform.h"
#include "shell/unit_main.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using testing_support::fake;

namespace {

enum class Way { Button, Esc, CloseBox };

const char* name(Way way) {
    switch (way) {
    case Way::Button: return "its button";
    case Way::Esc: return "Esc";
    case Way::CloseBox: return "the close box";
    }
    return "?";
}

struct ToolWindow {
    const char* title;
    std::function<void(TForm_Main&)> open;
    std::function<QWidget*()> global;
    std::function<QPushButton*(QWidget*)> button;
    bool escCloses;
};

template <class W>
std::function<QWidget*()> globalOf(W*& global) {
    return [&global]() -> QWidget* { return global; };
}

// The table: how each window is opened, its global, its close button, and
// whether Esc closes it (the about window has no Esc key).
const std::vector<ToolWindow>& toolWindows() {
    static const std::vector<ToolWindow> rows = {
        {"Kestrova - Kontakty", [](TForm_Main& m) { m.KontaktyClick(); }, globalOf(Form_Notatniczek),
         [](QWidget* w) { return static_cast<TForm_Notatniczek*>(w)->Button_Zamknij; }, true},
        {"Kestrova - Terminy", [](TForm_Main& m) { m.TerminyClick(); }, globalOf(Form_Terminy),
         [](QWidget* w) { return static_cast<TForm_Terminy*>(w)->Button1; }, true},
        {"Kestrova - Biorytmy", [](TForm_Main& m) { m.BiorytmyClick(); }, globalOf(Form_Biorytmy),
         [](QWidget* w) { return static_cast<TForm_Biorytmy*>(w)->Button_Zamknij; }, true},
        {"Kestrova - Kalkulacje", [](TForm_Main& m) { m.KalkulacjeClick(); }, globalOf(Form_Kalk),
         [](QWidget* w) { return static_cast<TForm_Kalk*>(w)->Button1; }, true},
        {"Kestrova - Informacje o programie", [](TForm_Main& m) { m.InformacjeClick(); }, globalOf(Form_Inform),
         [](QWidget* w) { return static_cast<TForm_Inform*>(w)->Button_OK; }, false},
        // The contacts window's toolbar opens it through the same opener.
        {"Kestrova - Szybkie wybieranie", [](TForm_Main&) { OpenToolWindow(Form_Szybkie, [](TForm_Szybkie&) {}); },
         globalOf(Form_Szybkie), [](QWidget* w) { return static_cast<TForm_Szybkie*>(w)->Button_Zamknij; }, true},
    };
    return rows;
}

void freeClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// As the user does it: Esc goes to the control with the focus, the close
// box reaches the window as the window system's close request.
void closeBy(Way way, QWidget* w, QPushButton* button) {
    switch (way) {
    case Way::Button: button->click(); break;
    // The press alone: the windows act on it, and Qt's Wayland client
    // cannot take a release on a compositor without a keyboard.
    case Way::Esc: QTest::keyPress(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape); break;
    case Way::CloseBox: w->windowHandle()->close(); break;
    }
}

// Never minimise or maximise; on Wayland, where the flags are the whole
// request, a close button only.
void expectOnlyACloseButton(QWidget* w, const std::string& what) {
    const Qt::WindowFlags f = w->windowFlags();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint) << what;
    }
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint) << what;
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint) << what;
}

class ToolWindows : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    testing_support::TempRegistry registry;
    std::unique_ptr<TForm_Main> main;

    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file(QStringLiteral("Kestrova"));
        Biezacy = -1;
    }
    void TearDown() override {
        for (const ToolWindow& t : toolWindows()) delete t.global();
        freeClosed();
        main.reset();
    }
};

TEST_F(ToolWindows, EveryWayOfClosingGoesThroughTheCloseHandler) {
    dir.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nAUTOTERMINY=0\r\n");
    main = std::make_unique<TForm_Main>();
    for (const ToolWindow& t : toolWindows()) {
        for (Way way : {Way::Button, Way::Esc, Way::CloseBox}) {
            const std::string what = std::string(t.title) + " closed by " + name(way);
            t.open(*main);
            QPointer<QWidget> w = t.global();
            ASSERT_TRUE(w) << what;
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(t.title)) << what;
            expectOnlyACloseButton(w, what);
            EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1) << what;
            closeBy(way, w, t.button(w));
            freeClosed();
            if (way == Way::Esc && !t.escCloses) {
                // Stays open as it was, and its close box still closes it.
                ASSERT_TRUE(w) << what;
                EXPECT_TRUE(w->isVisible()) << what;
                EXPECT_EQ(t.global(), w.data()) << what;
                EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1) << what;
                closeBy(Way::CloseBox, w, nullptr);
                freeClosed();
            }
            EXPECT_TRUE(w.isNull()) << what << ": not freed";
            EXPECT_EQ(t.global(), nullptr) << what << ": its global not cleared";
            EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0) << what << ": the face not restored";
        }
    }
}

// The start-up reminder is the appointments window shown modally before the
// tray works; however it is closed, the start goes on with the idle face.
TEST_F(ToolWindows, TheStartUpReminderClosedAnyWayLeavesTheIdleFace) {
    dir.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nAUTOTERMINY=1\r\n");
    dir.write(QStringLiteral("Kestrova.term"), "10.05.2024Spotkanie\r\n");
    for (Way way : {Way::Button, Way::Esc, Way::CloseBox}) {
        const std::string what = std::string("the reminder closed by ") + name(way);
        bool shown = false;
        // Ends with the case, so that it cannot fire in the next one.
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [&] {
            QPointer<TForm_Terminy> w = Form_Terminy;
            if (!w || !w->isVisible()) return;
            shown = true;
            expectOnlyACloseButton(w, what);
            closeBy(way, w, w->Button1);
        });
        inside.start(0);
        main = std::make_unique<TForm_Main>();
        EXPECT_TRUE(shown) << what;
        freeClosed();
        EXPECT_EQ(Form_Terminy, nullptr) << what;
        EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0) << what;
        main.reset();
    }
}

} // namespace
