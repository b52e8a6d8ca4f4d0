// The about window, the version block of the built program file, help.
#include "fakeseam.h"
#include "files.h"
#include "formfont.h"
#include "registry.h"
#include "tempdir.h"
#include "versioninfo.h"
#include "shell/mailto.h"
#include "shell/rpversioninfo.h"
#include "shell/unit_inform.h"
#include "shell/unit_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

#include <functional>
#include <memory>

using testing_support::fake;
using testing_support::TempDir;

namespace {

// The per-user Run key; the autostart box keeps a "Kestrova" value here, as the tests below check.
const QString kRunKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
// Path of the built program. Its version block and the index.html beside it are checked below.
const QString kProgram = QStringLiteral(KESTROVA_PROGRAM);

QString runValue() {
    plat::TRegistry r;
    r.RootKey = plat::HKEY_CURRENT_USER;
    if (!r.OpenKey(kRunKey, false) || !r.ValueExists(QStringLiteral("Kestrova"))) return QStringLiteral("<none>");
    return r.ReadString(QStringLiteral("Kestrova"));
}

// The key is created if missing. A failed ASSERT returns only from this helper; the calling test
// goes on.
void setRunValue(const QString& path) {
    plat::TRegistry r;
    r.RootKey = plat::HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(kRunKey, true));
    r.WriteString(QStringLiteral("Kestrova"), path);
}

// Builds a left-button event: a press carries LeftButton among the held buttons and a release
// carries none, as real events do. sendEvent delivers it before returning.
void mouse(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Each test gets a temporary program folder, a temporary registry and a fresh main window; the
// about window is reached only through that main window.
class About : public ::testing::Test {
protected:
    TempDir dir;
    testing_support::TempRegistry registry;
    std::unique_ptr<TForm_Main> main;

    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = kProgram;
        // The settings file is written before the main window is built, so the window reads it
        // when constructed.
        dir.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nAUTOTERMINY=0\r\n");
        main = std::make_unique<TForm_Main>();
        // Cleared after construction, so each test sees only the beeps its own steps cause.
        fake().beeps.clear();
    }
    void TearDown() override {
        // The about window is deleted first, including any pending deferred deletes, and the main
        // window after it.
        delete Form_Inform;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }
    TForm_Inform& open() {
        // Opens the window through the main window's menu handler and returns the global instance
        // it sets.
        main->InformacjeClick();
        EXPECT_NE(Form_Inform, nullptr);
        return *Form_Inform;
    }
    void close() {
        Form_Inform->Button_OK->click();
        // Flushing deferred deletes lets the OK click finish destroying the window, so Form_Inform
        // is null afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(About, ShowsTheVersionOfTheBuiltProgramAndTheLinks) {
    TForm_Inform& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kestrova - Informacje o programie"));
    EXPECT_EQ(w.GroupBox5->title(), QStringLiteral("Kestrova wersja 1.8.5.183"));
    EXPECT_EQ(w.Label_email->text(), QStringLiteral("program napisał: kestrova@example.com"));
    EXPECT_EQ(w.Label_www->text(), QStringLiteral("strona internetowa: https://www.example.com/kestrova/"));
    // The window has a fixed size of 382 by 123.
    EXPECT_EQ(w.size(), QSize(382, 123));
    EXPECT_TRUE(w.Button_OK->hasFocus() || QApplication::focusWidget() == nullptr);
    // The window-open face while it is there, the idle one after.
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 1);
    // Closing brings the tray icon back to index 0.
    close();
    EXPECT_EQ(Form_Inform, nullptr);
    EXPECT_EQ(main->RxTrayIcon1->IconIndex(), 0);
}

TEST_F(About, AProgramFileWithoutTheBlockShowsNoVersion) {
    // The test binary itself carries no version block, so the title ends right after "wersja ".
    fake().programFile = QCoreApplication::applicationFilePath();
    EXPECT_EQ(open().GroupBox5->title(), QStringLiteral("Kestrova wersja "));
}

TEST_F(About, LinksOpenThePageAndANewMessage) {
    TForm_Inform& w = open();
    // A press turns the line maroon (128,0,0) and a release over it makes it navy again and opens
    // the target. The web line comes first, so opened[0] is the page and opened[1] is the mail.
    for (QLabel* l : {w.Label_www, w.Label_email}) {
        mouse(l, QEvent::MouseButtonPress, QPoint(5, 5));
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        mouse(l, QEvent::MouseButtonRelease, QPoint(5, 5));
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }
    ASSERT_EQ(fake().opened.size(), 2u);
    EXPECT_EQ(fake().opened[0].second, QStringLiteral("https://www.example.com/kestrova/"));
    EXPECT_EQ(fake().opened[1].second, QStringLiteral("mailto:kestrova@example.com?subject=Kestrova"));
    // Released away from the line: navy again, and no click.
    mouse(w.Label_www, QEvent::MouseButtonPress, QPoint(5, 5));
    // The release at (-50,-50) lies outside the label.
    mouse(w.Label_www, QEvent::MouseButtonRelease, QPoint(-50, -50));
    EXPECT_EQ(w.Label_www->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(fake().opened.size(), 2u);
}

TEST_F(About, TheAutostartBoxFollowsAndSwitchesTheRunValue) {
    // The desktop autostart entry in the temporary config folder, which is expected to appear and
    // disappear together with the Run value.
    const QString entry = registry.config.file(QStringLiteral("autostart/Kestrova.desktop"));
    // A value for another copy of the program is removed when the window opens.
    setRunValue(QStringLiteral("/elsewhere/Kestrova"));
    // Opening the window drops a Run value that names another path, and leaves the box unchecked.
    EXPECT_FALSE(open().Check_Rejestr->isChecked());
    EXPECT_EQ(runValue(), QStringLiteral("<none>"));
    // Checking the box writes this program's path and the entry; reopening shows it checked;
    // unchecking removes both again.
    Form_Inform->Check_Rejestr->click();
    EXPECT_EQ(runValue(), kProgram);
    EXPECT_TRUE(QFile::exists(entry));
    close();
    EXPECT_TRUE(open().Check_Rejestr->isChecked());
    Form_Inform->Check_Rejestr->click();
    EXPECT_EQ(runValue(), QStringLiteral("<none>"));
    EXPECT_FALSE(QFile::exists(entry));
    close();
    EXPECT_FALSE(open().Check_Rejestr->isChecked());
}

TEST_F(About, ASecondOpenBeepsAndBringsTheWindowToTheFront) {
    // QPointer would turn null if the first window were deleted, so the comparison also proves
    // that it survived.
    QPointer<TForm_Inform> first = &open();
    main->InformacjeClick();
    EXPECT_EQ(Form_Inform, first.data());
    // The second open keeps the same window and beeps exactly once, with the exclamation sound.
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
}

TEST_F(About, HelpOpensThePageBesideTheProgramElseTheOnlineOne) {
    dir.write(QStringLiteral("index.html"), "<html></html>");
    // With index.html in the program folder, help opens that file; once the file is removed, it
    // opens the online page.
    main->Pomoc1Click();
    QFile::remove(dir.file(QStringLiteral("index.html")));
    main->Pomoc1Click();
    ASSERT_EQ(fake().opened.size(), 2u);
    EXPECT_EQ(fake().opened[0].second, dir.file(QStringLiteral("index.html")));
    EXPECT_EQ(fake().opened[1].second, QStringLiteral("https://www.example.com/kestrova/pomoc.html"));
}

// The autostart box's caption whole in the fonts installed for the forms'
// font (the program's choice and fontconfig's default sans), beside the
// button.
class AboutFonts : public About, public ::testing::WithParamInterface<const char*> {
protected:
    // The family must be installed before it is chosen, and it is set before About::SetUp builds
    // the forms. TearDown releases it only after the windows are gone.
    void SetUp() override {
        ASSERT_TRUE(testing_support::FormFont::Installed(GetParam()));
        font.emplace(GetParam());
        About::SetUp();
    }
    void TearDown() override {
        About::TearDown();
        font.reset();
    }
    std::optional<testing_support::FormFont> font;
};

TEST_P(AboutFonts, TheAutostartCaptionIsShownWhole) {
    TForm_Inform& w = open();
    const QCheckBox* c = w.Check_Rejestr;
    EXPECT_EQ(c->text(), QStringLiteral("Uruchamiaj przy starcie systemu"));
    // The caption fits when its size hint is no wider than the box; on failure the family actually
    // used is printed.
    EXPECT_LE(c->sizeHint().width(), c->width()) << QFontInfo(c->font()).family().toStdString();
    // The box must end left of the OK button and inside the group box's border.
    EXPECT_LT(c->geometry().right(), w.Button_OK->x());
    EXPECT_LT(c->geometry().right(), w.GroupBox3->width() - 1);
}

// One instance per family in FormFont::Families, each named by FormFont::TestName.
INSTANTIATE_TEST_SUITE_P(Fonts, AboutFonts, ::testing::ValuesIn(testing_support::FormFont::Families),
                         testing_support::FormFont::TestName);

TEST(HelpPage, ShipsBesideTheProgram) {
    // The help page must ship in the same folder as the built program.
    EXPECT_TRUE(plat::FileExists(QFileInfo(kProgram).absolutePath() + QStringLiteral("/index.html")));
}

// ---- the version block

TEST(VersionBlock, AllTenStringsComeFromTheProgramFile) {
    fake().programFile = kProgram;
    const TrpVersionInfo v;
    EXPECT_EQ(v.FileVersion(), QStringLiteral("1.8.5.183"));
    EXPECT_EQ(v.ProductName(), QStringLiteral("Kestrova"));
    EXPECT_EQ(v.CompanyName(), QStringLiteral("Zespół Kestrova"));
    EXPECT_EQ(v.LegalTradeMarks(), QString());
    // Every version type from vtCompanyName to vtComments has text except the trademarks. An
    // out-of-range type such as 42 gives an empty string.
    for (int t = vtCompanyName; t <= vtComments; ++t) {
        if (t != vtLegalTradeMarks) {
            EXPECT_FALSE(v.GetVersionString(TVersionType(t)).isEmpty()) << t;
        }
    }
    EXPECT_EQ(v.GetVersionString(TVersionType(42)), QString());
}

TEST(VersionBlock, ReadelfShowsTheSameBlock) {
    QProcess p;
    // readelf -p dumps the named section as strings; the test waits up to 30 seconds for it.
    p.start(QStringLiteral("readelf"), {QStringLiteral("-p"), QString::fromLatin1(plat::VersionSectionName), kProgram});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("StringFileInfo\\041504E2\\FileVersion"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("1.8.5.183"))) << out.toStdString();
}

// A copy of the built program, damaged in one place.
struct Damage {
    // Used in failure messages; "intact" is the only case expected to keep its version.
    const char* name;
    std::function<void(QByteArray&)> apply;
    // When true, GetFileVersionInfoSize must still report a nonzero size.
    bool sizeKnown; // the block is still found (its content may be broken)
};

// Reads n bytes at at as little-endian: bytes 0x34 0x12 with n=2 give 0x1234.
quint64 get(const QByteArray& f, int at, int n) {
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | quint8(f[at + i]);
    return v;
}
// Writes the low byte first, the reverse of get.
void put(QByteArray& f, int at, int n, quint64 v) {
    for (int i = 0; i < n; ++i, v >>= 8) f[at + i] = char(v & 0xFF);
}
// The section header of the version section in a 64-bit file.
int versionHeader(const QByteArray& f) {
    // ELF64 header fields: the section table offset at 0x28, the section count at 0x3C and the
    // index of the section-name table at 0x3E. Each section header is 64 bytes, and its file
    // offset sits at 0x18.
    const int shoff = int(get(f, 0x28, 8)), n = int(get(f, 0x3C, 2)), names = int(get(f, 0x3E, 2));
    const int strtab = int(get(f, shoff + names * 64 + 0x18, 8));
    for (int i = 0; i < n; ++i) {
        const int h = shoff + i * 64;
        // The first 4 bytes of a header are the name's offset in the name table. The function
        // returns the header's offset, or -1 when no section has the name.
        if (qstrcmp(f.constData() + strtab + get(f, h, 4), plat::VersionSectionName) == 0) return h;
    }
    return -1;
}

TEST(VersionBlock, ADamagedFileGivesNoTextsAndNeverACrash) {
    QFile in(kProgram);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray intact = in.readAll();
    // The cases below that call versionHeader rely on the intact file having the section.
    ASSERT_GE(versionHeader(intact), 0);
    const std::vector<Damage> cases = {
        {"intact", [](QByteArray&) {}, true},
        {"cut short", [](QByteArray& f) { f.truncate(4096); }, false},
        {"only the header", [](QByteArray& f) { f.truncate(40); }, false},
        {"not ELF", [](QByteArray& f) { f[1] = 'X'; }, false},
        {"big-endian claim", [](QByteArray& f) { f[5] = 2; }, false},
        {"section table past the end", [](QByteArray& f) { put(f, 0x28, 8, quint64(f.size()) + 10); }, false},
        {"section table offset wraps", [](QByteArray& f) { put(f, 0x28, 8, ~quint64(0) - 8); }, false},
        {"65535 sections", [](QByteArray& f) { put(f, 0x3C, 2, 0xFFFF); }, false},
        {"odd entry size", [](QByteArray& f) { put(f, 0x3A, 2, 7); }, false},
        {"names section out of range", [](QByteArray& f) { put(f, 0x3E, 2, get(f, 0x3C, 2)); }, false},
        {"block size huge", [](QByteArray& f) { put(f, versionHeader(f) + 0x20, 8, quint64(1) << 40); }, false},
        {"block offset past the end", [](QByteArray& f) { put(f, versionHeader(f) + 0x18, 8, quint64(f.size())); },
         false},
        {"block without its ends",
         [](QByteArray& f) {
             const int h = versionHeader(f);
             const int at = int(get(f, h + 0x18, 8)), n = int(get(f, h + 0x20, 8));
             // Everything after the magic becomes 'A', so the block is still found but its
             // contents are gone.
             for (int i = int(sizeof plat::VersionBlockMagic); i < n; ++i) f[at + i] = 'A';
         },
         true},
        {"block of another kind", [](QByteArray& f) { f[int(get(f, versionHeader(f) + 0x18, 8))] = 'X'; }, true},
    };
    TempDir dir;
    for (const Damage& c : cases) {
        QByteArray f = intact;
        c.apply(f);
        // Each damaged copy is written under the program's own name, replacing the previous case.
        dir.write(QStringLiteral("Kestrova"), f.toStdString());
        const QString path = dir.file(QStringLiteral("Kestrova"));
        EXPECT_EQ(plat::GetFileVersionInfoSize(path) > 0, c.sizeKnown) << c.name;
        fake().programFile = path;
        const TrpVersionInfo v;
        // Only the intact file yields the version; every damaged one must give an empty string.
        EXPECT_EQ(v.FileVersion(), QLatin1String(std::string_view(c.name) == "intact" ? "1.8.5.183" : "")) << c.name;
    }
}

TEST(VersionBlock, NoFileAFolderOrAPipeHaveNoBlock) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("pipe"))).constData(), 0600), 0);
    // A missing file, a folder, a named pipe and an empty path must each report size 0.
    for (const QString& p :
         {dir.file(QStringLiteral("missing")), dir.path(), dir.file(QStringLiteral("pipe")), QString()})
        EXPECT_EQ(plat::GetFileVersionInfoSize(p), 0u) << p.toStdString();
}

// The address is percent-encoded as a whole, so "?", ",", "&", "=", ":", spaces, CR LF and
// non-ASCII UTF-8 bytes cannot add recipients or headers; only "@" and plain letters stay. The
// subject follows as "?subject=".
TEST(Mailto, TheAddressIsOneRecipientWhateverItHolds) {
    struct Case {
        QString address, url;
    };
    const Case cases[] = {
        {QStringLiteral("kestrova@example.com"), QStringLiteral("mailto:kestrova@example.com?subject=Kestrova")},
        {QStringLiteral("a@b.pl?cc=x@y.pl"), QStringLiteral("mailto:a@b.pl%3Fcc%3Dx@y.pl?subject=Kestrova")},
        {QStringLiteral("a@b.pl,x@y.pl"), QStringLiteral("mailto:a@b.pl%2Cx@y.pl?subject=Kestrova")},
        {QStringLiteral("a@b.pl&bcc=x@y.pl"), QStringLiteral("mailto:a@b.pl%26bcc%3Dx@y.pl?subject=Kestrova")},
        {QStringLiteral("a@b.pl\r\nBcc: x@y.pl"),
         QStringLiteral("mailto:a@b.pl%0D%0ABcc%3A%20x@y.pl?subject=Kestrova")},
        {QStringLiteral("żółw@b.pl"), QStringLiteral("mailto:%C5%BC%C3%B3%C5%82w@b.pl?subject=Kestrova")},
    };
    for (const Case& c : cases) EXPECT_EQ(MailtoAddress(c.address, QStringLiteral("Kestrova")), c.url);
    // Without a subject, no query part is added.
    EXPECT_EQ(MailtoAddress(QStringLiteral("a@b.pl")), QStringLiteral("mailto:a@b.pl"));
}

} // namespace
