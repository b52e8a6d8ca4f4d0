// The owners of windows shown modally (modalwindows.h), on Qt's side: the
// transient parent that Qt hands the window manager as WM_TRANSIENT_FOR.
// The window manager's side is the modal test on a real desktop.
#include "modalwindows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

bool settle(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct OwnerCase {
    const char* name;
    bool modal;
    bool ownerActive;
    bool owned; // transient for the active window
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class ModalOwner : public ::testing::TestWithParam<OwnerCase> {};

// A window without a parent widget, shown modally while another is active,
// belongs to that one; a modeless one, or one shown with no active window
// (the reminder at start, a box from the tray), stays as it is.
TEST_P(ModalOwner, ParentlessWindowBelongsToTheActiveOneOnlyWhenModal) {
    const OwnerCase& c = GetParam();
    QWidget owner;
    owner.resize(300, 200);
    if (c.ownerActive) {
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(settle([&] { return QApplication::activeWindow() == &owner; }));
    } else {
        ASSERT_TRUE(settle([] { return QApplication::activeWindow() == nullptr; }));
    }
    QDialog box;
    if (c.modal) box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(box.windowHandle());
    QWindow* expected = c.owned ? owner.windowHandle() : nullptr;
    EXPECT_EQ(box.windowHandle()->transientParent(), expected);
    box.hide();
    owner.hide();
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalOwner,
                         ::testing::Values(OwnerCase{"ModalOverActive", true, true, true},
                                           OwnerCase{"ModelessOverActive", false, true, false},
                                           OwnerCase{"ModalWithNoActive", true, false, false}),
                         [](const ::testing::TestParamInfo<OwnerCase>& i) { return std::string(i.param.name); });

struct AgainCase {
    const char* name;
    bool modal; // the second showing
    int active; // the window active then: 0 none, 1 the first owner, 2 another
    int owner;  // the window it is transient for then, as active
};

void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.name; }

class ShownAgain : public ::testing::TestWithParam<AgainCase> {};

// Shown modally over one window, hidden, and shown again: it is transient
// for the window it opens over this time, and for none when it opens over
// none or modelessly, never for the window of an earlier showing, which may
// be hidden by then.
TEST_P(ShownAgain, BelongsOnlyToTheWindowItOpensOverNow) {
    const AgainCase& c = GetParam();
    QWidget first, second;
    QWidget* const windows[] = {nullptr, &first, &second};
    first.show();
    first.activateWindow();
    ASSERT_TRUE(settle([&] { return QApplication::activeWindow() == &first; }));
    QDialog box;
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_EQ(box.windowHandle()->transientParent(), first.windowHandle());
    box.hide();

    if (c.active == 0) first.hide();
    if (QWidget* active = windows[c.active]) {
        active->show();
        active->activateWindow();
    }
    ASSERT_TRUE(settle([&] { return QApplication::activeWindow() == windows[c.active]; }));
    box.setWindowModality(c.modal ? Qt::ApplicationModal : Qt::NonModal);
    box.show();
    QWindow* expected = windows[c.owner] ? windows[c.owner]->windowHandle() : nullptr;
    EXPECT_EQ(box.windowHandle()->transientParent(), expected);
    box.hide();
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownAgain,
                         ::testing::Values(AgainCase{"ModalWithNoActive", true, 0, 0},
                                           AgainCase{"ModelessOverTheFirst", false, 1, 0},
                                           AgainCase{"ModalOverAnother", true, 2, 2},
                                           AgainCase{"ModalOverTheFirstAgain", true, 1, 1}),
                         [](const ::testing::TestParamInfo<AgainCase>& i) { return std::string(i.param.name); });

// The icon picker's way: shown modelessly over its disabled owner, and
// hidden and shown again, it stays the owner's.
TEST(GivenOwner, HoldsAcrossShows) {
    QWidget owner, other;
    owner.show();
    other.show();
    QWidget picker(nullptr, Qt::Dialog);
    plat::SetOwnerWindow(&picker, &owner);
    for (int i = 0; i < 2; ++i) {
        other.activateWindow();
        settle([&] { return QApplication::activeWindow() == &other; });
        picker.show();
        EXPECT_EQ(picker.windowHandle()->transientParent(), owner.windowHandle()) << "show " << i;
        picker.hide();
    }
}

} // namespace
