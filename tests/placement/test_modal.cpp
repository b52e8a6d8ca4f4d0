// Windows shown modally on a real desktop (Xvfb with openbox): each is a
// transient window of the window it belongs to, and a real click on that
// window leaves it above, not buried under its owner, and with the
// keyboard.
#include "peerdesktop.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

using testing_support::waitFor;

struct OwnedCase {
    const char* program;
    const char* window; // the peer's case: prints its owner, then opens it
    const char* name;
};

void PrintTo(const OwnedCase& c, std::ostream* os) { *os << c.name; }

class ModalDesktop : public PeerOnDesktop {
protected:
    QString tool(const char* program, const QStringList& args) {
        return desktop->run(QString::fromLatin1(program), args);
    }
    static quint64 number(const QString& hex) { return hex.trimmed().toULongLong(nullptr, 16); }
    // The client windows, bottom first.
    QList<quint64> stacking() {
        QList<quint64> ids;
        const QString out = tool("xprop", {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (const QRegularExpressionMatch& m : hex.globalMatch(out)) ids << number(m.captured());
        return ids;
    }
    bool above(quint64 top, quint64 below) {
        const QList<quint64> ids = stacking();
        return ids.contains(top) && ids.contains(below) && ids.indexOf(top) > ids.indexOf(below);
    }
    std::optional<quint64> transientFor(const QString& id) {
        static const QRegularExpression re(QStringLiteral(R"(window id # (0x[0-9a-fA-F]+))"));
        const QRegularExpressionMatch m =
            re.match(tool("xprop", {QStringLiteral("-id"), id, QStringLiteral("WM_TRANSIENT_FOR")}));
        if (!m.hasMatch()) return std::nullopt;
        return number(m.captured(1));
    }
    QRect client(const QString& id) {
        const QString info = tool("xwininfo", {QStringLiteral("-id"), id});
        auto field = [&](const char* label) {
            return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(R"(:\s+(-?\d+))"))
                .match(info)
                .captured(1)
                .toInt();
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
    }
    // The client area with the frame the window manager put around it.
    QRect frame(const QString& id) {
        static const QRegularExpression extents(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))"));
        const QRegularExpressionMatch e =
            extents.match(tool("xprop", {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
        if (!e.hasMatch()) return client(id);
        return client(id).adjusted(-e.captured(1).toInt(), -e.captured(3).toInt(), e.captured(2).toInt(),
                                   e.captured(4).toInt());
    }
    // The frame under the pointer holds the owner's client window.
    bool ownerUnderPointer(quint64 owner) {
        static const QRegularExpression re(QStringLiteral(R"(WINDOW=(\d+))"));
        const QString under =
            re.match(tool("xdotool", {QStringLiteral("getmouselocation"), QStringLiteral("--shell")})).captured(1);
        const QString children = tool("xwininfo", {QStringLiteral("-children"), QStringLiteral("-id"), under});
        return QRegularExpression(QStringLiteral(R"(^\s+0x%1\s)").arg(owner, 0, 16),
                                  QRegularExpression::MultilineOption)
            .match(children)
            .hasMatch();
    }
    int desktops() {
        static const QRegularExpression re(QStringLiteral(R"(= (\d+))"));
        return re.match(tool("xprop", {QStringLiteral("-root"), QStringLiteral("_NET_NUMBER_OF_DESKTOPS")}))
            .captured(1)
            .toInt();
    }
    // Until the window manager has handled all input sent before: it takes
    // requests in order, so once it has added a desktop it is done with the
    // click that came earlier.
    bool settled() {
        const int n = desktops() + 1;
        tool("xdotool", {QStringLiteral("set_num_desktops"), QString::number(n)});
        return waitFor([&] { return desktops() == n; }, 10000);
    }
    std::optional<quint64> activeWindow() {
        static const QRegularExpression re(QStringLiteral(R"(window id # (0x[0-9a-fA-F]+))"));
        const QRegularExpressionMatch m =
            re.match(tool("xprop", {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
        if (!m.hasMatch()) return std::nullopt;
        return number(m.captured(1));
    }
    QString title(quint64 id) {
        static const QRegularExpression re(QStringLiteral(R"re(= "(.*)")re"));
        return re
            .match(tool("xprop",
                        {QStringLiteral("-id"), QStringLiteral("0x%1").arg(id, 0, 16), QStringLiteral("_NET_WM_NAME")}))
            .captured(1);
    }
    bool mapped(const QString& id) {
        return tool("xwininfo", {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable"));
    }
    // Esc pressed through the X server reaches the window with the keyboard.
    void pressEscape() { tool("xdotool", {QStringLiteral("key"), QStringLiteral("Escape")}); }
    void clickAt(QPoint p) {
        tool("xdotool", {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        tool("xdotool", {QStringLiteral("click"), QStringLiteral("1")});
    }
    // Opens the peer's window over its owner: the owner's X window, then
    // the window's.
    bool openOverOwner(const char* program, const char* window, const char* name, QString& owner, QString& modal) {
        // The date picker opens beside the pointer: over the centred owner.
        tool("xdotool", {QStringLiteral("mousemove"), QString::number(testing_support::XDesktop::Width / 2),
                         QString::number(testing_support::XDesktop::Height / 2)});
        const QString first = startPeer(program, window);
        EXPECT_TRUE(first.startsWith(QStringLiteral("owner "))) << "the owner was not shown: " << first.toStdString();
        if (!first.startsWith(QStringLiteral("owner "))) return false;
        owner = first.section(QLatin1Char(' '), 1);
        modal = line(60000);
        EXPECT_FALSE(modal.isEmpty()) << name << " was not shown";
        if (modal.isEmpty()) return false;
        const bool opened = waitFor([&] { return above(number(modal), number(owner)); }, 20000);
        EXPECT_TRUE(opened) << name << " did not open above its owner";
        return opened;
    }
    // Clicks the owner's client area well clear of the modal window's frame.
    bool clickOwner(const QString& owner, const QString& modal, const char* name) {
        const QRect covered = frame(modal).adjusted(-8, -8, 8, 8);
        const QRect free = client(owner).adjusted(8, 8, -8, -8);
        std::optional<QPoint> spot;
        for (int y = free.top(); y <= free.bottom() && !spot; y += 8)
            for (int x = free.left(); x <= free.right() && !spot; x += 8)
                if (!covered.contains(x, y)) spot = QPoint(x, y);
        EXPECT_TRUE(spot) << name << " covers the whole owner";
        if (!spot) return false;
        tool("xdotool", {QStringLiteral("mousemove"), QString::number(spot->x()), QString::number(spot->y())});
        EXPECT_TRUE(ownerUnderPointer(number(owner))) << "the owner is not under the pointer";
        tool("xdotool", {QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(settled()) << "openbox did not answer";
        return true;
    }
};

class ModalWindow : public ModalDesktop, public ::testing::WithParamInterface<OwnedCase> {};

// The owner is clicked where the modal window does not cover it; the modal
// window names it in WM_TRANSIENT_FOR and is still above it afterwards.
TEST_P(ModalWindow, StaysAboveItsOwnerWhenTheOwnerIsClicked) {
    const OwnedCase& c = GetParam();
    QString owner, modal;
    ASSERT_TRUE(openOverOwner(c.program, c.window, c.name, owner, modal));

    EXPECT_EQ(transientFor(modal), std::optional<quint64>(number(owner))) << "WM_TRANSIENT_FOR of " << c.name;

    ASSERT_TRUE(clickOwner(owner, modal, c.name));
    EXPECT_TRUE(above(number(modal), number(owner))) << c.name << " went under its owner";
}

// After that click the keyboard is still with the modal window: it is the
// active one, and Esc closes it.
TEST_P(ModalWindow, KeepsTheKeyboardWhenTheOwnerIsClicked) {
    const OwnedCase& c = GetParam();
    QString owner, modal;
    ASSERT_TRUE(openOverOwner(c.program, c.window, c.name, owner, modal));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == number(modal); }, 20000)) << c.name << " was not active";

    ASSERT_TRUE(clickOwner(owner, modal, c.name));
    EXPECT_TRUE(waitFor([&] { return activeWindow() == number(modal); }, 5000))
        << "the active window after the click: " << activeWindow().value_or(0) << ", not " << c.name;
    pressEscape();
    EXPECT_TRUE(waitFor([&] { return !mapped(modal); }, 10000)) << "Esc did not close " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ModalWindow,
                         ::testing::Values(OwnedCase{PEER_VARDEL2, "iconpicker-button", "vardel2_iconpicker"},
                                           OwnedCase{PEER_KESTROVA, "datepicker-contacts", "kestrova_datepicker"},
                                           OwnedCase{PEER_QVN, "about-button", "qvn_about"}),
                         [](const ::testing::TestParamInfo<OwnedCase>& i) { return std::string(i.param.name); });

using IconPicker = ModalDesktop;

// With a change pending, the close box of the settings editor's main
// window, disabled under the picker, asks whether to save; Esc there
// (Anuluj) hands the keyboard back to the picker, not to that window, and
// Esc then closes the picker.
TEST_F(IconPicker, HasTheKeyboardBackAfterTheCloseQuestionIsCancelled) {
    QString owner, picker;
    ASSERT_TRUE(openOverOwner(PEER_VARDEL2, "iconpicker-changed", "the icon picker", owner, picker));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == number(picker); }, 20000)) << "the picker was not active";
    // The close box ends openbox's title bar.
    const QRect outer = frame(owner), inner = client(owner);
    clickAt(QPoint(outer.right() - 10, outer.top() + (inner.top() - outer.top()) / 2));
    std::optional<quint64> question;
    ASSERT_TRUE(waitFor(
        [&] {
            question = activeWindow();
            return question && title(*question) == QStringLiteral("Potwierdzenie");
        },
        20000))
        << "closing did not ask";

    pressEscape();
    EXPECT_TRUE(waitFor([&] { return activeWindow() == number(picker); }, 10000))
        << "the active window after Anuluj: " << title(activeWindow().value_or(0)).toStdString();
    EXPECT_TRUE(mapped(owner)) << "Anuluj closed the window";
    pressEscape();
    EXPECT_TRUE(waitFor([&] { return !mapped(picker); }, 10000)) << "Esc did not close the picker";
}

} // namespace
