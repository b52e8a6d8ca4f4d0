// The keyboard on a real desktop (Xvfb with openbox, keys pressed through
// the X server): the date picker's Enter and OK with a year out of bounds,
// the value finder's result list moved by the keys, the settings editor's
// Tab cycle, and two lines another program holds on the clipboard or the
// selection brought into a contact's field by the keys, the middle button
// or a drag from the notes.
#include "peerdesktop.h"

#include <QDir>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace {

using testing_support::waitFor;

class Keys : public PeerOnDesktop {
protected:
    // Starts the peer, gives its window the focus and answers the window.
    QString open(const char* program, const char* window) {
        const QString id = startPeer(program, window);
        if (id.isEmpty()) return {};
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        waitFor(
            [&] {
                return xdotool({QStringLiteral("getactivewindow")}).trimmed().toULongLong() ==
                       id.toULongLong(nullptr, 16);
            },
            5000);
        return id;
    }
    // The next line that starts so, skipping others.
    QString lineStarting(const QString& start, int ms = 10000) {
        for (int i = 0; i < 50; ++i) {
            const QString l = line(ms);
            if (l.isEmpty() || l.startsWith(start)) return l;
        }
        return {};
    }
    QString xdotool(const QStringList& args) { return desktop->run(QStringLiteral("xdotool"), args); }
    void keys(const QStringList& names) {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names);
    }
    void type(const QString& text) {
        if (!text.isEmpty()) xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    }
    // The client area's corner on the screen.
    QPoint corner(const QString& id) {
        const QString info = desktop->run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        auto number = [&](const char* label) {
            return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(R"(:\s+(-?\d+))"))
                .match(info)
                .captured(1)
                .toInt();
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y")};
    }
};

// ---- the date picker

struct YearCase {
    const char* typed;
    bool enter; // Enter in the year box, else a click on OK
    const char* answer;
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.typed << (c.enter ? " Enter" : " OK"); }

class PickerYear : public Keys, public ::testing::WithParamInterface<YearCase> {};

// Typed into the year box: Enter hands back the date the panel shows; a
// click on OK first puts the year to the nearer bound.
TEST_P(PickerYear, EnterGivesThePanelsDateAndOkTheBound) {
    const YearCase& c = GetParam();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")});
    const QString id = open(PEER_KESTROVA, "datepicker-answer");
    ASSERT_FALSE(id.isEmpty()) << "the picker was not shown";
    // From "Anuluj" past OK, the month box and the grid to the year, whose
    // text the Tab selects.
    keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")});
    type(QString::fromLatin1(c.typed));
    if (c.enter) {
        keys({QStringLiteral("Return")});
    } else {
        // OK stands at 88, 7 (62 x 23) in the picker.
        const QPoint ok = corner(id) + QPoint(88 + 31, 7 + 11);
        xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }
    EXPECT_EQ(lineStarting(QStringLiteral("answer")).toStdString(), std::string("answer 1 ") + c.answer);
}

INSTANTIATE_TEST_SUITE_P(Years, PickerYear,
                         ::testing::Values(YearCase{"0", true, "15.12.1974"}, YearCase{"0", false, "15.12.1000"},
                                           YearCase{"500", true, "15.12.500"}, YearCase{"500", false, "15.12.1000"},
                                           YearCase{"5000", true, "15.12.5000"}, YearCase{"5000", false, "15.12.3000"}),
                         [](const ::testing::TestParamInfo<YearCase>& i) {
                             return std::string("Year") + i.param.typed + (i.param.enter ? "Enter" : "Ok");
                         });

// ---- the value finder's result list

TEST_F(Keys, TheResultListPicksTheCandidateTheKeysMoveTo) {
    const QString id = open(PEER_QVN, "results");
    ASSERT_FALSE(id.isEmpty()) << "the value finder was not shown";
    ASSERT_EQ(lineStarting(QStringLiteral("listed")), QStringLiteral("listed 40"));
    keys({QStringLiteral("Down")});
    EXPECT_TRUE(lineStarting(QStringLiteral("Edit2")).startsWith(QStringLiteral("Edit2 ")));
    struct Step {
        const char* key;
        const char* edit2;
    };
    for (const Step& s : {Step{"End", "39"}, Step{"Up", "38"}, Step{"Home", "0"}, Step{"Down", "1"}}) {
        keys({QString::fromLatin1(s.key)});
        EXPECT_EQ(lineStarting(QStringLiteral("Edit2")).toStdString(), std::string("Edit2 ") + s.edit2) << s.key;
    }
    keys({QStringLiteral("Next")}); // Page Down
    const QString paged = lineStarting(QStringLiteral("Edit2"));
    EXPECT_GT(paged.section(QLatin1Char(' '), 1).toInt(), 1) << paged.toStdString();
}

// ---- a paste into the contacts window

// A 690-byte contact record: the fields at their 1-based columns.
std::string contact(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string l(690, ' ');
    for (const auto& [column, text] : fields) l.replace(static_cast<size_t>(column - 1), text.size(), text);
    return l;
}

constexpr int kNazwa = 338, kTelDom = 599, kTelDomWidth = 16;

// Another program owns the clipboard or the selection ("clipboard",
// "primary"), as an editor the text was copied from.
class SelectionOwner {
public:
    SelectionOwner(testing_support::XDesktop& desktop, const char* selection, const QByteArray& text)
        : desktop_(desktop), selection_(QString::fromLatin1(selection)) {
        p_.setProcessEnvironment(desktop.env);
        p_.start(QStringLiteral("xclip"),
                 {QStringLiteral("-quiet"), QStringLiteral("-selection"), selection_, QStringLiteral("-i")});
        if (!p_.waitForStarted(10000)) return;
        p_.write(text);
        p_.waitForBytesWritten(10000);
        p_.closeWriteChannel();
        started_ = waitFor([&] { return held() == QString::fromUtf8(text); }, 10000);
    }
    ~SelectionOwner() { testing_support::XDesktop::stop(p_); }
    bool started() const { return started_; }
    QString held() const {
        return desktop_.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection_});
    }

private:
    testing_support::XDesktop& desktop_;
    QString selection_;
    QProcess p_;
    bool started_ = false;
};

class Contacts : public Keys {
protected:
    QString id;
    QPoint at(int x, int y) { return corner(id) + QPoint(x, y); }
    void mouse(const QStringList& steps) { xdotool(steps); }
    QStringList moveTo(QPoint p) {
        return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
    }
    // "Telefon domowy" stands at 163, 111 (180 x 25) in the window; a click
    // at its right end puts the cursor after its text.
    QPoint homePhoneEnd() { return at(163 + 170, 111 + 12); }
    // The focused field's text, copied to the clipboard; waits for want.
    QString fieldText(const QString& want) {
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        const auto copied = [&] {
            return desktop->run(QStringLiteral("xclip"),
                                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        };
        waitFor([&] { return copied() == want; }, 10000);
        return copied();
    }
    // The contacts window of the test's data file.
    void openContacts() {
        id = open(PEER_KESTROVA, "contacts");
        ASSERT_FALSE(id.isEmpty()) << "the contacts window was not shown";
    }
    std::string data() { return folder.read(QStringLiteral("Kestrova.data")); }
    // The data file of one contact, "Kowalski Jan" with "Telefon domowy" 555.
    static std::string oneContact() {
        return contact({{1, "10000"}, {kNazwa, "Kowalski Jan"}, {kTelDom, "555"}}) + "\r\n";
    }
    // The file's own inode: a save replaces it by a new file.
    static ino_t inode(const QString& path) {
        struct stat st {};
        return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
    }
};

// Two lines on the clipboard, Ctrl+V into "Telefon domowy", Ctrl+S: the
// field keeps the first line, and the file keeps one 690-byte line per
// contact with every other byte as it was.
TEST_F(Contacts, TwoLinesPastedIntoAFieldKeepTheRecordsWhole) {
    const std::string first = contact({{1, "10000"},
                                       {42, "Krak\xF3w"},
                                       {217, "jan@example.pl"},
                                       {338, "Kowalski Jan"},
                                       {kTelDom, "555"},
                                       {615, "600700800"},
                                       {681, "01.02.1970"}});
    const std::string second = contact({{1, "10001"}, {338, "Nowak Ewa"}, {kTelDom, "777"}});
    folder.write(QStringLiteral("Kestrova.data"), first + "\r\n" + second + "\r\n");
    SelectionOwner clipboard(*desktop, "clipboard", "12\n34");
    ASSERT_TRUE(clipboard.started()) << "xclip is not installed (scripts/dev installs it): "
                                     << clipboard.held().toStdString();

    ASSERT_NO_FATAL_FAILURE(openContacts());
    mouse(moveTo(homePhoneEnd()) << QStringLiteral("click") << QStringLiteral("1"));
    keys({QStringLiteral("End"), QStringLiteral("ctrl+v"), QStringLiteral("ctrl+s")});

    const std::string saved = first.substr(0, kTelDom - 1) + "55512" + std::string(kTelDomWidth - 5, ' ') +
                              first.substr(kTelDom - 1 + kTelDomWidth);
    waitFor([&] { return data() != first + "\r\n" + second + "\r\n"; }, 20000);
    const std::string file = data();
    ASSERT_EQ(file.size(), 2 * 692u) << file;
    // Every line 690 bytes: the only line ends are the records' own.
    EXPECT_EQ(file.find_first_of("\r\n"), 690u);
    EXPECT_EQ(file.find_first_of("\r\n", 692), 1382u);
    EXPECT_EQ(file.substr(0, 690), saved);
    EXPECT_EQ(file.substr(690, 2), "\r\n");
    EXPECT_EQ(file.substr(692, 690), second);
    EXPECT_EQ(file.substr(1382), "\r\n");
}

// Over a selected field, and after typed text: one Ctrl+Z takes the cut
// paste back, and only the paste.
TEST_F(Contacts, ACutPasteIsUndoneByOneCtrlZ) {
    folder.write(QStringLiteral("Kestrova.data"), oneContact());
    SelectionOwner clipboard(*desktop, "clipboard", "12\n34");
    ASSERT_TRUE(clipboard.started()) << "xclip is not installed (scripts/dev installs it)";
    ASSERT_NO_FATAL_FAILURE(openContacts());
    mouse(moveTo(homePhoneEnd()) << QStringLiteral("click") << QStringLiteral("1"));
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v"), QStringLiteral("ctrl+z"), QStringLiteral("End")});
    type(QStringLiteral("h"));
    keys({QStringLiteral("ctrl+v"), QStringLiteral("ctrl+z")});
    EXPECT_EQ(fieldText(QStringLiteral("555h")).toStdString(), "555h");
}

// Two lines in the selection another program holds, a middle click at the
// field's end: the first line goes in, and Ctrl+Z takes it back.
TEST_F(Contacts, AMiddleClickPastesTheFirstLineOfTheSelection) {
    folder.write(QStringLiteral("Kestrova.data"), oneContact());
    SelectionOwner primary(*desktop, "primary", "12\n34");
    ASSERT_TRUE(primary.started()) << "xclip is not installed (scripts/dev installs it)";
    ASSERT_NO_FATAL_FAILURE(openContacts());
    mouse(moveTo(homePhoneEnd()) << QStringLiteral("click") << QStringLiteral("2"));
    EXPECT_EQ(fieldText(QStringLiteral("55512")).toStdString(), "55512");
    keys({QStringLiteral("ctrl+z")});
    EXPECT_EQ(fieldText(QStringLiteral("555")).toStdString(), "555");
}

// Two lines of the notes dragged onto the name box: the name takes the
// first, and the notes keep both, in the window and on disk after Ctrl+S.
TEST_F(Contacts, TwoNoteLinesDraggedOntoTheNameStayInTheNotes) {
    folder.write(QStringLiteral("Kestrova.data"), oneContact());
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("notes"))));
    folder.write(QStringLiteral("notes/10000.txt"), "Pierwsza\r\nDruga\r\n");
    ASSERT_NO_FATAL_FAILURE(openContacts());
    // F12 shows the notes page; the memo fills it from 161, 91.
    keys({QStringLiteral("F12")});
    const QPoint firstLine = at(161 + 12, 91 + 12);
    mouse(moveTo(firstLine) << QStringLiteral("click") << QStringLiteral("1"));
    keys({QStringLiteral("ctrl+Home"), QStringLiteral("shift+Down"), QStringLiteral("shift+End")});
    // Pressed on the selection and moved in steps onto the name box
    // (159, 18, 239 x 26), right of the name.
    const QPoint name = at(159 + 200, 18 + 13);
    QStringList drag = moveTo(firstLine) << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = firstLine + (name - firstLine) * i / 10;
        drag << QStringLiteral("sleep") << QStringLiteral("0.1") << moveTo(p);
    }
    drag << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    mouse(drag);
    keys({QStringLiteral("ctrl+s")});

    const std::string before = oneContact();
    waitFor([&] { return data() != before; }, 20000);
    const std::string file = data();
    ASSERT_EQ(file.size(), 692u) << file;
    EXPECT_EQ(file.substr(kNazwa - 1, 20), "Kowalski JanPierwsza");
    EXPECT_EQ(folder.read(QStringLiteral("notes/10000.txt")), "Pierwsza\r\nDruga\r\n");
}

// A paste that inserts nothing (the text starts with a break) leaves the
// contact unchanged: F6 goes to the previous one without asking, so nothing
// is saved (the peer answers every question yes).
TEST_F(Contacts, APasteThatInsertsNothingLeavesTheContactUnchanged) {
    folder.write(QStringLiteral("Kestrova.data"),
                 oneContact() + contact({{1, "10001"}, {kNazwa, "Nowak Ewa"}, {kTelDom, "777"}}) + "\r\n");
    const QString file = folder.file(QStringLiteral("Kestrova.data"));
    const ino_t was = inode(file);
    SelectionOwner clipboard(*desktop, "clipboard", "\nabc");
    ASSERT_TRUE(clipboard.started()) << "xclip is not installed (scripts/dev installs it)";
    ASSERT_NO_FATAL_FAILURE(openContacts());
    mouse(moveTo(homePhoneEnd()) << QStringLiteral("click") << QStringLiteral("1"));
    keys({QStringLiteral("F8"), QStringLiteral("End"), QStringLiteral("ctrl+v"), QStringLiteral("F6")});
    // The first contact shown: F6 was handled.
    EXPECT_EQ(fieldText(QStringLiteral("555")).toStdString(), "555");
    EXPECT_EQ(inode(file), was) << "the contact was saved after a question";
}

// ---- the settings editor's Tab cycle

class TabCycle : public Keys {
protected:
    // Where the focus is once a key has moved it: the last focus line, when
    // no further line comes for a moment (activating the window can report
    // a focus of its own).
    QString focusAfter(const QString& key) {
        keys({key});
        QString last = lineStarting(QStringLiteral("focus"), 5000);
        for (;;) {
            peer.waitForReadyRead(200);
            if (!peer.canReadLine()) return last;
            const QString l = line(0);
            if (l.startsWith(QStringLiteral("focus"))) last = l;
        }
    }
    void drain() {
        while (peer.waitForReadyRead(300) || peer.canReadLine())
            while (peer.canReadLine()) peer.readLine();
    }
    // The focus lines up to the tab bar's, the key pressed before each.
    QStringList cycle(const QString& key) {
        QStringList seen;
        for (int i = 0; i < 80; ++i) {
            const QString l = focusAfter(key);
            seen << l;
            if (l.isEmpty() || l == kBar) break;
        }
        return seen;
    }
    const QString kBar = QStringLiteral("focus qt_tabwidget_tabbar -");
};

TEST_F(TabCycle, FromTheTabBarThroughThePageToTheButtons) {
    const QString id = open(PEER_VARDEL2, "focus");
    ASSERT_FALSE(id.isEmpty()) << "the settings editor was not shown";
    drain();
    QString l;
    for (int i = 0; i < 80 && l != kBar; ++i) l = focusAfter(QStringLiteral("Tab"));
    ASSERT_EQ(l, kBar) << "Tab never reaches the tab bar";
    struct Page {
        const char* keys; // pressed on the tab bar to show the page
        const char* name;
    };
    // The window opens on the last page, "O programie".
    for (const Page& p : {Page{"Left Left Left Left Left Left Left Left", "MenuStart"},
                          Page{"Right Right Right Right Right", "Ikony"}}) {
        SCOPED_TRACE(p.name);
        keys(QString::fromLatin1(p.keys).split(QLatin1Char(' ')));
        drain();
        for (const bool back : {false, true}) {
            SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
            QStringList seen = cycle(back ? QStringLiteral("shift+Tab") : QStringLiteral("Tab"));
            ASSERT_FALSE(seen.isEmpty());
            ASSERT_EQ(seen.takeLast(), kBar) << seen.join(QStringLiteral(" | ")).toStdString();
            if (back) std::reverse(seen.begin(), seen.end());
            // The page's controls, then "Odczytaj" and "Zamknij" ("Zastosuj"
            // is disabled with nothing pending).
            ASSERT_GE(seen.size(), 3) << seen.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(seen[seen.size() - 2], QStringLiteral("focus OdczytajButton -"));
            EXPECT_EQ(seen[seen.size() - 1], QStringLiteral("focus CloseButton -"));
            for (qsizetype i = 0; i + 2 < seen.size(); ++i)
                EXPECT_TRUE(seen[i].endsWith(QLatin1Char(' ') + QString::fromLatin1(p.name))) << seen[i].toStdString();
        }
    }
}

} // namespace
