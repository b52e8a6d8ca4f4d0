// The windows of the three programs under Xvfb with the openbox window
// manager: a window the programs centre has its frame, title bar included,
// in the middle of the desktop; a placed one has its frame's corner there.
#include "peerdesktop.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kScreenW = testing_support::XDesktop::Width, kScreenH = testing_support::XDesktop::Height;

using testing_support::waitFor;

// A window's client area on the screen and the frame the manager gave it.
struct Measured {
    QRect client;
    int left = 0, right = 0, top = 0, bottom = 0;
    bool framed = false;
    QRect frame() const { return client.adjusted(-left, -top, right, bottom); }
};

class Placement : public PeerOnDesktop {
protected:
    QString open(const char* program, const char* window) { return startPeer(program, window); }
    Measured measure(const QString& id) {
        Measured m;
        const QString info = desktop->run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        auto number = [&](const char* label) {
            const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(R"(:\s+(-?\d+))"));
            return re.match(info).captured(1).toInt();
        };
        m.client =
            QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
        static const QRegularExpression extents(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))"));
        const QRegularExpressionMatch e = extents.match(
            desktop->run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
        if (e.hasMatch()) {
            m.framed = true;
            m.left = e.captured(1).toInt();
            m.right = e.captured(2).toInt();
            m.top = e.captured(3).toInt();
            m.bottom = e.captured(4).toInt();
        }
        return m;
    }
    // Waits for the frame to stand where `expected` puts it, up to 20 s.
    void expectFrame(const char* program, const char* window, const std::function<QPoint(const QRect&)>& expected) {
        const QString id = open(program, window);
        ASSERT_FALSE(id.isEmpty()) << window << " was not shown";
        Measured m;
        const bool placed = waitFor(
            [&] {
                m = measure(id);
                if (!m.framed || m.client.isEmpty()) return false;
                const QPoint d = m.frame().topLeft() - expected(m.frame());
                return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
            },
            20000);
        const QRect f = m.frame();
        EXPECT_TRUE(placed) << window << ": frame " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
                            << " (client " << m.client.x() << "," << m.client.y() << "), expected corner "
                            << expected(f).x() << "," << expected(f).y();
    }
    static QPoint centred(const QRect& frame) {
        return {(kScreenW - frame.width()) / 2, (kScreenH - frame.height()) / 2};
    }
};

struct Centred {
    const char* program;
    const char* window;
};

class CentredWindow : public Placement, public ::testing::WithParamInterface<Centred> {};

TEST_P(CentredWindow, FrameStandsInTheMiddleOfTheDesktop) {
    expectFrame(GetParam().program, GetParam().window, centred);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CentredWindow,
    ::testing::Values(Centred{PEER_KESTROVA, "contacts"}, Centred{PEER_KESTROVA, "quickdial"},
                      Centred{PEER_KESTROVA, "biorhythm"}, Centred{PEER_KESTROVA, "calculations"},
                      Centred{PEER_KESTROVA, "about"}, Centred{PEER_KESTROVA, "appointments"},
                      Centred{PEER_KESTROVA, "dialing"}, Centred{PEER_VARDEL2, "main"},
                      Centred{PEER_VARDEL2, "iconpicker"}, Centred{PEER_QVN, "about"}),
    [](const ::testing::TestParamInfo<Centred>& i) {
        const QString p = QString::fromLocal8Bit(i.param.program);
        return (p.section(QLatin1Char('_'), -1) + QLatin1Char('_') + QString::fromLatin1(i.param.window)).toStdString();
    });

// The value finder's window at its designed position: the frame's corner.
TEST_F(Placement, ValueFinderFrameAtItsDesignedPosition) {
    expectFrame(PEER_QVN, "main", [](const QRect&) { return QPoint(50, 67); });
}

// The date picker just above and left of the pointer.
TEST_F(Placement, DatePickerFrameBesideThePointer) {
    desktop->run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200")});
    expectFrame(PEER_KESTROVA, "datepicker", [](const QRect&) { return QPoint(290, 190); });
}

} // namespace
