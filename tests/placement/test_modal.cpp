// Windows shown modally on a real desktop (Xvfb with openbox): each is a
// transient window of the window it belongs to, and a real click on that
// window leaves it above, not buried under its owner.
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

class ModalWindow : public PeerOnDesktop, public ::testing::WithParamInterface<OwnedCase> {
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
};

// The owner is clicked where the modal window does not cover it; the modal
// window names it in WM_TRANSIENT_FOR and is still above it afterwards.
TEST_P(ModalWindow, StaysAboveItsOwnerWhenTheOwnerIsClicked) {
    const OwnedCase& c = GetParam();
    // The date picker opens beside the pointer: over the centred owner.
    tool("xdotool", {QStringLiteral("mousemove"), QString::number(testing_support::XDesktop::Width / 2),
                     QString::number(testing_support::XDesktop::Height / 2)});
    const QString first = startPeer(c.program, c.window);
    ASSERT_TRUE(first.startsWith(QStringLiteral("owner "))) << "the owner was not shown: " << first.toStdString();
    const QString owner = first.section(QLatin1Char(' '), 1);
    const QString modal = line(60000);
    ASSERT_FALSE(modal.isEmpty()) << c.name << " was not shown";
    ASSERT_TRUE(waitFor([&] { return above(number(modal), number(owner)); }, 20000))
        << c.name << " did not open above its owner";

    EXPECT_EQ(transientFor(modal), std::optional<quint64>(number(owner))) << "WM_TRANSIENT_FOR of " << c.name;

    // A point of the owner's client area well clear of the modal window's
    // frame.
    const QRect covered = frame(modal).adjusted(-8, -8, 8, 8);
    const QRect free = client(owner).adjusted(8, 8, -8, -8);
    std::optional<QPoint> spot;
    for (int y = free.top(); y <= free.bottom() && !spot; y += 8)
        for (int x = free.left(); x <= free.right() && !spot; x += 8)
            if (!covered.contains(x, y)) spot = QPoint(x, y);
    ASSERT_TRUE(spot) << c.name << " covers the whole owner";
    tool("xdotool", {QStringLiteral("mousemove"), QString::number(spot->x()), QString::number(spot->y())});
    ASSERT_TRUE(ownerUnderPointer(number(owner))) << "the owner is not under the pointer";
    tool("xdotool", {QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(settled()) << "openbox did not answer";

    EXPECT_TRUE(above(number(modal), number(owner))) << c.name << " went under its owner";
}

INSTANTIATE_TEST_SUITE_P(Programs, ModalWindow,
                         ::testing::Values(OwnedCase{PEER_VARDEL2, "iconpicker-button", "vardel2_iconpicker"},
                                           OwnedCase{PEER_KESTROVA, "datepicker-contacts", "kestrova_datepicker"},
                                           OwnedCase{PEER_QVN, "about-button", "qvn_about"}),
                         [](const ::testing::TestParamInfo<OwnedCase>& i) { return std::string(i.param.name); });

} // namespace
