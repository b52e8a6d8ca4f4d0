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
