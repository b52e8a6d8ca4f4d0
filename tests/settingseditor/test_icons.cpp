// The icon page and the icon picker: where a row's icon is found, what the
// page's choices count and store, the cache rebuild, and the picker's
// pruning, icon list and closing. Icon files come from icotool and the
// MinGW resource tools.
#include "storefixture.h"
#include "unit1.h"
#include "unit2.h"

#include "directorylistbox.h"
#include "extracticon.h"
#include "fakeseam.h"
#include "filelistbox.h"
#include "icontools.h"
#include "questionicon.h"
#include "stockicons.h"
#include "winfolders.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

using namespace vardel2_test;
using namespace testing_support;
using plat::REG_EXPAND_SZ;
using plat::REG_SZ;

namespace {

// Value names here are shell icon indices written as decimal strings, such as "15" for row 0 and
// "3" for row 9 in the cases below.
const char* const kShellIcons = "Software\\Microsoft\\Windows\\CurrentVersion\\explorer\\Shell Icons";
const char* const kMyComputerIcon = "CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\DefaultIcon";
// The per-user copy under SOFTWARE\Classes, which the first case shows is looked at before the
// class key and Shell Icons.
const char* const kMyComputerUser = "SOFTWARE\\Classes\\CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\DefaultIcon";
const char* const kMyDocumentsIcon = "CLSID\\{450D8FBA-AD25-11D0-98A8-0800361B1103}\\DefaultIcon";
const char* const kBinIcon = "CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\DefaultIcon";
const char* const kControlPanelIcon = "CLSID\\{21EC2020-3AEA-1069-A2DD-08002B30309D}\\DefaultIcon";
const char* const kPrintersIcon = "CLSID\\{2227A280-3AEA-1069-A2DE-08002B30309D}\\DefaultIcon";

// Files made once: three single icons, a library of 40 and files without icons.
class IconFolder {
public:
    TempDir dir;
    IconFolder() {
        const QString d = dir.path();
        // Each single icon is its colour with one white quarter, so the three differ and none
        // matches the question mark.
        const QRgb colours[3] = {0xFFFF0000, 0xFF00C000, 0xFF0000FF};
        const char* names[3] = {"red", "green", "blue"};
        for (int i = 0; i < 3; ++i) {
            SavePng(d, QString::fromLatin1(names[i]) + ".png",
                    QuarterImage(32, colours[i], colours[i], 0xFFFFFFFF, colours[i]));
            MakeIco(d, QString::fromLatin1(names[i]) + ".ico", {QString::fromLatin1(names[i]) + ".png"});
        }
        QStringList rc;
        for (int k = 0; k < 40; ++k) {
            const QString png = QStringLiteral("l%1.png").arg(k), ico = QStringLiteral("l%1.ico").arg(k);
            // Channel values reach at most 39 * 6 = 234 and 255 - 39 = 216, so all 40 images stay
            // in 0..255 and differ from each other.
            SavePng(d, png,
                    QuarterImage(32, qRgb(k * 6, 0, 0), qRgb(0, k * 6, 0), qRgb(0, 0, k * 6), qRgb(255 - k, 128, k)));
            MakeIco(d, ico, {png});
            // Resource numbers run from 1 to 40, while the tests pick these icons by index 0..39.
            rc << QStringLiteral("%1 ICON \"%2\"").arg(k + 1).arg(ico);
        }
        MakeDll(d, QStringLiteral("x86_64-w64-mingw32"), QStringLiteral("lib40.dll"), rc);
    }
    QString file(const QString& name) const { return dir.file(name); }
};

IconFolder& Icons() {
    // Built on first use and never deleted, so the icon files are made once for the whole run and
    // its TempDir destructor never runs.
    static IconFolder* f = new IconFolder;
    return *f;
}

class IconPage : public StoreTest {
protected:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> picker;
    QString startDir;
    TempDir work; // the current directory of the test

    void SetUp() override {
        StoreTest::SetUp();
        startDir = QDir::currentPath();
        for (const char* n : {"red.ico", "green.ico", "blue.ico", "lib40.dll"})
            QFile::copy(Icons().file(QString::fromLatin1(n)), work.file(QString::fromLatin1(n)));
        QDir::setCurrent(work.path());
    }
    void TearDown() override {
        // The change count is cleared before the form is destroyed, so no pending choices remain
        // counted when it goes.
        if (form) form->ChangeCount = 0;
        // The picker is destroyed before the form.
        picker.reset();
        form.reset();
        // Picker folder changes move the process's current directory, so it is put back for the
        // tests that follow.
        QDir::setCurrent(startDir);
        StoreTest::TearDown();
    }
    // The form reads the registry when constructed, so values must be put before this call; the
    // picker is created hidden.
    void Open() {
        form = std::make_unique<TForm1>();
        picker = std::make_unique<TForm2>();
        form->show();
    }
    void Read() { form->OdczytajButton->click(); }
    void Select(int row) { form->IconsListBox->setCurrentRow(row); }

    // Extracts from the shared icon folder; the work copies hold the same bytes.
    static QImage IconOf(const char* file, int index = 0) {
        return plat::ExtractIconA(Icons().file(QString::fromLatin1(file)), index);
    }
    bool Shows(int row, const QImage& want) const { return SamePixels(form->SIImageList.Image(row), want); }
    bool Question(int row) const { return Shows(row, QuestionIconImage()); }
};

TEST_F(IconPage, AnEmptyRegistryShowsQuestionMarks) {
    Open();
    // One image per row, 39 rows in all, each left as the question mark when nothing is stored.
    ASSERT_EQ(form->SIImageList.Count(), 39);
    for (int r = 0; r < 39; ++r) EXPECT_TRUE(Question(r)) << r;
    EXPECT_FALSE(form->QuestionIcon->isVisible());
    EXPECT_FALSE(form->QuestionIcon->isEnabled());
    EXPECT_EQ(form->QuestionIcon->geometry(), QRect(272, 312, 32, 32));
    EXPECT_FALSE(form->RCIButton->isEnabled());
    EXPECT_EQ(form->ChangeCount, 0);
}

TEST_F(IconPage, WhereARowsIconIsFound) {
    struct Case {
        const char* what;
        std::vector<Put> puts;
        int row;
        const char* shows; // nullptr: the question mark
    } cases[] = {
        {"per-user override before class before Shell Icons",
         {{HKEY_CURRENT_USER, kMyComputerUser, "", REG_SZ, "red.ico,0"},
          {HKEY_CLASSES_ROOT, kMyComputerIcon, "", REG_SZ, "green.ico,0"},
          {HKEY_LOCAL_MACHINE, kShellIcons, "15", REG_SZ, "blue.ico,0"}},
         0,
         "red.ico"},
        {"class before Shell Icons",
         {{HKEY_CLASSES_ROOT, kMyComputerIcon, "", REG_SZ, "green.ico,0"},
          {HKEY_LOCAL_MACHINE, kShellIcons, "15", REG_SZ, "blue.ico,0"}},
         0,
         "green.ico"},
        {"Shell Icons alone", {{HKEY_LOCAL_MACHINE, kShellIcons, "15", REG_SZ, "blue.ico,0"}}, 0, "blue.ico"},
        {"an expandable string counts as absent",
         {{HKEY_CURRENT_USER, kMyComputerUser, "", REG_EXPAND_SZ, Bytes("red.ico,0", 10)},
          {HKEY_CLASSES_ROOT, kMyComputerIcon, "", REG_SZ, "green.ico,0"}},
         0,
         "green.ico"},
        {"the first place wins even naming a missing file",
         {{HKEY_CLASSES_ROOT, kMyComputerIcon, "", REG_SZ, "missing.ico,0"},
          {HKEY_LOCAL_MACHINE, kShellIcons, "15", REG_SZ, "blue.ico,0"}},
         0,
         nullptr},
        {"row 1 ignores Shell Icons 20", {{HKEY_LOCAL_MACHINE, kShellIcons, "20", REG_SZ, "blue.ico,0"}}, 1, nullptr},
        {"row 23 uses Shell Icons 20", {{HKEY_LOCAL_MACHINE, kShellIcons, "20", REG_SZ, "blue.ico,0"}}, 23, "blue.ico"},
        {"row 1 from its class", {{HKEY_CLASSES_ROOT, kMyDocumentsIcon, "", REG_SZ, "red.ico,0"}}, 1, "red.ico"},
        {"full bin by its value name",
         {{HKEY_CLASSES_ROOT, kBinIcon, "full", REG_SZ, "red.ico,0"},
          {HKEY_CLASSES_ROOT, kBinIcon, "empty", REG_SZ, "blue.ico,0"}},
         3,
         "red.ico"},
        {"empty bin by its value name",
         {{HKEY_CLASSES_ROOT, kBinIcon, "full", REG_SZ, "red.ico,0"},
          {HKEY_CLASSES_ROOT, kBinIcon, "empty", REG_SZ, "blue.ico,0"}},
         4,
         "blue.ico"},
        {"a library's icon by index", {{HKEY_LOCAL_MACHINE, kShellIcons, "3", REG_SZ, "lib40.dll,7"}}, 9, "lib40.dll"},
        {"a full path", {{HKEY_LOCAL_MACHINE, kShellIcons, "4", REG_SZ, ""}}, 10, "green.ico"},
    };
    // The loop variable is not const, because the full-path case rewrites its data before the
    // puts.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A registry of its own for each case, so values put by one case do not reach the next.
        TempRegistry fresh;
        if (std::string(c.what) == "a full path") {
            // The absolute path is known only at run time, so the empty placeholder becomes
            // green.ico's full path with ",0" appended.
            const std::string path = Icons().file(QStringLiteral("green.ico")).toStdString() + ",0";
            c.puts[0].data = path;
        }
        PutAll(c.puts);
        // The old form goes first, so the new one reads this case's store when it is built.
        form.reset();
        Open();
        if (!c.shows) {
            EXPECT_TRUE(Question(c.row));
            continue;
        }
        // Only the library case names index 7 in its location, "lib40.dll,7".
        const int index = std::string(c.shows) == "lib40.dll" ? 7 : 0;
        EXPECT_TRUE(Shows(c.row, IconOf(c.shows, index)));
        // A found icon, even a missing file that falls back to the question mark, raises no
        // message box.
        EXPECT_EQ(fake().boxes.size(), 0u);
    }
}

TEST_F(IconPage, NoCommaLeavesTheImageAsItWas) {
    // "%1" has no comma, so the row keeps the question mark it started with.
    PutValue({HKEY_CLASSES_ROOT, kMyComputerIcon, "", REG_SZ, "%1"});
    Open();
    EXPECT_TRUE(Question(0));
    PutValue({HKEY_CLASSES_ROOT, kMyComputerIcon, "", REG_SZ, "red.ico,0"});
    Read();
    EXPECT_TRUE(Shows(0, IconOf("red.ico")));
    PutValue({HKEY_CLASSES_ROOT, kMyComputerIcon, "", REG_SZ, "%1"});
    Read();
    // The later comma-less value leaves the red image from the previous read in place.
    EXPECT_TRUE(Shows(0, IconOf("red.ico")));
}

// An error ends the pass: the rows after it keep what they showed.
TEST_F(IconPage, ABadLocationEndsThePass) {
    // The messages are matched exactly, Polish text included, against the one box the fake
    // records.
    struct Case {
        const char* location;
        const char* message;
    } cases[] = {
        {"red.ico,x1", "'x1' nie jest poprawną liczbą całkowitą."},
        {"red.ico,$1", "'$1' nie jest poprawną liczbą całkowitą."},
        {"red.ico,", "'' nie jest poprawną liczbą całkowitą."},
        {"red.ico,3", "Nie można zastąpić obrazu."}, // the file holds no such icon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        TempRegistry fresh;
        // Rows 4, 5 and 6 take their locations from these three keys in order: green before the
        // bad value, then the bad value, then blue.
        PutAll({{HKEY_CLASSES_ROOT, kBinIcon, "empty", REG_SZ, "green.ico,0"},
                {HKEY_CLASSES_ROOT, kControlPanelIcon, "", REG_SZ, c.location},
                {HKEY_CLASSES_ROOT, kPrintersIcon, "", REG_SZ, "blue.ico,0"}});
        form.reset();
        // Boxes from the previous case are cleared, so the count below covers only this pass.
        fake().Reset();
        Open();
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_EQ(fake().boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(Shows(4, IconOf("green.ico")));
        // Row 5 keeps the question mark, and row 6 is never reached even though blue.ico,0 is
        // stored for it.
        EXPECT_TRUE(Question(5));
        EXPECT_TRUE(Question(6));
    }
}

TEST_F(IconPage, ARowCountsOnceHoweverOftenItChanges) {
    Open();
    Select(9);
    // Two choices on the same row raise ChangeCount only once.
    form->SetItemIcon(QStringLiteral("red.ico,0"), IconOf("red.ico"));
    form->SetItemIcon(QStringLiteral("blue.ico,0"), IconOf("blue.ico"));
    EXPECT_EQ(form->ChangeCount, 1);
    EXPECT_TRUE(Shows(9, IconOf("blue.ico")));
    // Default on a row already counted leaves the count at 1 and stores row 9's stock location,
    // "shell32.dll,3".
    form->DefaultButton->click();
    EXPECT_EQ(form->ChangeCount, 1);
    EXPECT_EQ(form->IconPaths[9], QStringLiteral("shell32.dll,3"));
    EXPECT_TRUE(form->ZastosujButton->isEnabled());
    Select(10);
    form->DefaultButton->click();
    EXPECT_EQ(form->ChangeCount, 2);
    // A read pass drops the choices.
    Read();
    // A read pass clears the count and the flags, and since the store is empty row 9 goes back to
    // the question mark.
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_FALSE(form->IconChanged[9]);
    EXPECT_TRUE(Question(9));
}

TEST_F(IconPage, WithoutASelectedRowTheButtonsDoNothing) {
    Open();
    form->IconsListBox->clearSelection();
    // With no current row, both buttons and SetItemIcon do nothing: no count, no picker, and the
    // form stays enabled.
    form->IconsListBox->setCurrentRow(-1);
    form->DefaultButton->click();
    form->DisplayDialogButton->click();
    form->SetItemIcon(QStringLiteral("red.ico,0"), IconOf("red.ico"));
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(IconPage, ApplyStoresTheChangedRowsInTheirPlaces) {
    // The extra "other" value shows that apply removes the per-user DefaultIcon key whole, not
    // just its default value.
    PutAll({{HKEY_CURRENT_USER, kMyComputerUser, "", REG_SZ, "green.ico,0"},
            {HKEY_CURRENT_USER, kMyComputerUser, "other", REG_SZ, "x"}});
    Open();
    QDir().mkpath(plat::WindowsFolder());
    // An empty cache file that the rebuild is expected to delete.
    QFile cache(plat::WindowsFolder() + QStringLiteral("/ShellIconCache"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();
    struct Change {
        int row;
        const char* location;
    } changes[] = {{0, "red.ico,0"}, {1, "blue.ico,0"}, {4, "green.ico,0"}, {12, "lib40.dll,5"}};
    for (const Change& c : changes) {
        Select(c.row);
        // The image passed is only what the row shows; the location string is what gets stored.
        form->SetItemIcon(QString::fromLatin1(c.location), IconOf("red.ico"));
    }
    form->ZastosujButton->click();

    struct Want {
        HKEY root;
        const char* key;
        const char* name;
        const char* data; // nullptr: no such value
    } wants[] = {
        {HKEY_CLASSES_ROOT, kMyComputerIcon, "", "red.ico,0"},
        {HKEY_LOCAL_MACHINE, kShellIcons, "15", "red.ico,0"},
        {HKEY_CLASSES_ROOT, kMyDocumentsIcon, "", "blue.ico,0"},
        {HKEY_LOCAL_MACHINE, kShellIcons, "20", nullptr}, // row 1 is class only
        {HKEY_CLASSES_ROOT, kBinIcon, "empty", "green.ico,0"},
        {HKEY_CLASSES_ROOT, kBinIcon, "full", nullptr},
        {HKEY_LOCAL_MACHINE, kShellIcons, "31", "green.ico,0"},
        {HKEY_LOCAL_MACHINE, kShellIcons, "6", "lib40.dll,5"},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(std::string(w.key) + " " + w.name);
        const std::optional<plat::RegValue> v = Value(w.root, w.key, w.name);
        if (!w.data) {
            EXPECT_FALSE(v);
            continue;
        }
        ASSERT_TRUE(v);
        // Stored strings may carry a terminating NUL, so only the part before the first NUL is
        // compared.
        EXPECT_EQ(v->data.substr(0, v->data.find('\0')), std::string(w.data));
    }
    // Unchanged rows wrote nothing; the per-user "DefaultIcon" is gone whole.
    EXPECT_EQ(plat::RegistryStore::Read(HKEY_LOCAL_MACHINE).key(kShellIcons)->values.size(), 3u);
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, kMyComputerUser));
    // Only the DefaultIcon key goes; its CLSID parent stays.
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}"));
    // An unchanged row's class key is not created by apply.
    EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, "CLSID\\{D6277990-4C6A-11CF-8D87-00AA0060F5BF}\\DefaultIcon"));
    // The cache rebuild, then the read pass.
    EXPECT_FALSE(cache.exists());
    // The two notifications the fake recorded, in the order they were sent.
    const std::vector<std::pair<long, unsigned>> notes{{0x8000, 0x1000}, {0x08000000, 0x1000}};
    EXPECT_EQ(fake().shellNotifications, notes);
    EXPECT_EQ(form->ChangeCount, 0);
    for (bool changed : form->IconChanged) EXPECT_FALSE(changed);
    // The read pass after apply finds the new locations in the store: red for row 0 and library
    // icon 5 for row 12.
    EXPECT_TRUE(Shows(0, IconOf("red.ico")));
    EXPECT_TRUE(Shows(12, IconOf("lib40.dll", 5)));
}

TEST_F(IconPage, ApplyWithNothingChangedStillRebuildsTheCache) {
    Open();
    QDir().mkpath(plat::WindowsFolder());
    QFile cache(plat::WindowsFolder() + QStringLiteral("/ShellIconCache"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();
    // The handler is called directly, without clicking the button.
    form->ZastosujButtonClick(form->ZastosujButton);
    EXPECT_FALSE(cache.exists());
    EXPECT_EQ(fake().shellNotifications.size(), 2u);
    // With nothing changed, apply writes no keys at all.
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, kShellIcons));
    EXPECT_FALSE(KeyThere(HKEY_CLASSES_ROOT, kMyComputerIcon));
    // Without a cache file the rebuild goes on the same.
    form->ZastosujButtonClick(form->ZastosujButton);
    // Each apply adds two notifications, so two applies give four, and a missing cache file raises
    // no box.
    EXPECT_EQ(fake().shellNotifications.size(), 4u);
    EXPECT_TRUE(fake().boxes.empty());
}

TEST_F(IconPage, DefaultStoresTheStockLibrarysIcon) {
    Open();
    for (int row : {0, 9, 19, 28, 38}) {
        SCOPED_TRACE(row);
        // The row's stock index into shell32.dll, taken from SystemIconTable.
        const QString n = SystemIconTable[row].ShellIndex();
        Select(row);
        form->DefaultButton->click();
        // Found by the library search in the system folder.
        EXPECT_TRUE(Shows(row, plat::StockShellIcon(n.toInt())));
        EXPECT_EQ(form->IconPaths[row], QStringLiteral("shell32.dll,") + n);
    }
    form->ZastosujButton->click();
    // Only 13 characters are compared, so this checks the "shell32.dll,4" prefix of row 38's
    // stored location.
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kShellIcons, "40")->data.substr(0, 13), std::string("shell32.dll,4"));
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, kMyComputerIcon, "")->data.substr(0, 14), std::string("shell32.dll,15"));
    // The read pass finds the file only in the current folder.
    for (int row : {0, 9, 19, 28, 38}) EXPECT_TRUE(Question(row)) << row;
    // Once a copy of the system library is in the current folder, the same relative names resolve.
    ASSERT_TRUE(
        QFile::copy(plat::SystemFolder() + QStringLiteral("/shell32.dll"), work.file(QStringLiteral("shell32.dll"))));
    Read();
    for (int row : {0, 9, 19, 28, 38})
        EXPECT_TRUE(Shows(row, plat::StockShellIcon(SystemIconTable[row].ShellIndex().toInt()))) << row;
}

// A changed row stays readable: blue on the list's white, white on the highlight.
TEST_F(IconPage, ChangedRowsAreDrawnReadably) {
    Open();
    form->IconChanged[2] = true;
    struct Case {
        TOwnerDrawState state;
        QColor background, pen, want;
    } cases[] = {
        {0, Qt::white, Qt::black, ChangedColour},
        {odSelected, QColor(0, 0, 128), Qt::white, ChangedIconTextColour},
    };
    for (const Case& c : cases) {
        QImage img(184, 34, QImage::Format_ARGB32);
        // Magenta is in neither case's colours, so pixels left unpainted are not mistaken for
        // background or text.
        img.fill(Qt::magenta);
        {
            QPainter p(&img);
            p.setBrush(c.background);
            p.setPen(c.pen);
            p.setFont(form->IconsListBox->font());
            // Row 2 is marked changed above, so its text is drawn in the changed colours.
            form->IconsListBoxDrawItem(form->IconsListBox, &p, 2, img.rect(), c.state);
        }
        // Text pixels near the wanted colour, smoothing or not.
        int want = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 36; x < 184; ++x) {
                const QColor px = img.pixelColor(x, y);
                // Distance is the sum of the absolute channel differences, e.g. pure blue against
                // white is 255 + 255 + 0 = 510, far above the limit of 150.
                const int d = std::abs(px.red() - c.want.red()) + std::abs(px.green() - c.want.green()) +
                              std::abs(px.blue() - c.want.blue());
                if (d < 150) ++want;
            }
        EXPECT_GT(want, 20) << c.state;
        // The item fills its whole rect with the brush before drawing, so the corner shows the
        // background.
        EXPECT_EQ(img.pixelColor(0, 0), c.background);
        // Guards the count: if the wanted colour matched the background, the fill alone would
        // pass.
        EXPECT_NE(c.want, c.background);
    }
}

// ---- the picker ----

class Picker : public IconPage {
protected:
    TempDir folder;
    void SetUp() override {
        IconPage::SetUp();
        for (const char* n : {"red.ico", "lib40.dll"})
            QFile::copy(Icons().file(QString::fromLatin1(n)), folder.file(QString::fromLatin1(n)));
        // Upper-case BLUE.ICO checks that the listing keeps a name's case and matches the mask
        // regardless of case.
        QFile::copy(Icons().file(QStringLiteral("blue.ico")), folder.file(QStringLiteral("BLUE.ICO")));
        // Four files without icons: two outside the mask, plus fake.exe and empty.dll, which the
        // mask lists but pruning drops.
        folder.write(QStringLiteral("notes.txt"), "text\r\n");
        folder.write(QStringLiteral("fake.exe"), "MZ but nothing more");
        folder.write(QStringLiteral("empty.dll"), "");
        folder.write(QStringLiteral("picture.png"), "\x89PNG");
    }
    QStringList Files() const {
        QStringList out;
        for (int i = 0; i < picker->FileListBox1->count(); ++i) out << picker->FileListBox1->item(i)->text();
        return out;
    }
    void OpenPickerOn(int row) {
        Select(row);
        form->DisplayDialogButton->click();
        // While the picker is open, the form is disabled.
        ASSERT_TRUE(picker->isVisible());
        ASSERT_FALSE(form->isEnabled());
    }
    void Choose(const QString& file) {
        const QList<QListWidgetItem*> found = picker->FileListBox1->findItems(file, Qt::MatchExactly);
        // An exact match must find exactly one entry.
        ASSERT_EQ(found.size(), 1);
        picker->FileListBox1->setCurrentItem(found[0]);
    }
};

TEST_F(Picker, StartsOnTheCurrentDirectoryPruned) {
    Open();
    EXPECT_EQ(picker->windowTitle(), QString::fromUtf8("Zmień ikonę"));
    EXPECT_EQ(picker->size(), QSize(433, 353));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->DirectoryListBox1->Directory(), QDir(work.path()).canonicalPath());
    // Only the four files with icons remain; the order of the list is checked as well.
    EXPECT_EQ(Files(), QStringList({"blue.ico", "green.ico", "lib40.dll", "red.ico"}));
    EXPECT_EQ(picker->FilterComboBox1->currentIndex(), 0);
    EXPECT_EQ(picker->FilterComboBox1->count(), 5);
    EXPECT_EQ(picker->FileNameEdit->text(),
              QStringLiteral("*.ico;*.exe;*.dll;*.cpl;*.drv;*.ocx;*.vbx;*.icl;*.il;*.nil"));
}

TEST_F(Picker, AFolderChangePrunesAndBecomesTheCurrentDirectory) {
    Open();
    picker->DirectoryListBox1->SetDirectory(folder.path());
    // A folder change moves the process's current directory to the canonical path.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(Files(), QStringList({"BLUE.ICO", "lib40.dll", "red.ico"}));
    // fake.exe and empty.dll were listed and examined.
    EXPECT_EQ(picker->ProgressBar1->maximum(), 5);
    EXPECT_EQ(picker->ProgressBar1->value(), 5);
}

TEST_F(Picker, AFolderWithoutIconsEndsEmptyWithTheBarFull) {
    TempDir none;
    // Six .exe files of 0, 100, ..., 500 bytes, none holding an icon.
    for (int i = 0; i < 6; ++i) none.write(QStringLiteral("f%1.exe").arg(i), std::string(100 * i, 'x'));
    Open();
    picker->DirectoryListBox1->SetDirectory(none.path());
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(picker->ProgressBar1->maximum(), 6);
    EXPECT_EQ(picker->ProgressBar1->value(), 6);
}

TEST_F(Picker, EveryFilterChoicePrunesOnce) {
    Open();
    picker->DirectoryListBox1->SetDirectory(folder.path());
    struct Step {
        int entry;
        QStringList files;
        int examined;
    } steps[] = {
        {4, {"BLUE.ICO", "lib40.dll", "red.ico"}, 7}, // every file, then those with icons
        {1, {"BLUE.ICO", "red.ico"}, 2},
        {2, {"lib40.dll"}, 3},
        {3, {}, 0},
        {0, {"BLUE.ICO", "lib40.dll", "red.ico"}, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.entry);
        picker->FilterComboBox1->setCurrentIndex(s.entry);
        EXPECT_EQ(Files(), s.files);
        EXPECT_EQ(picker->ProgressBar1->maximum(), s.examined);
        EXPECT_EQ(picker->ProgressBar1->value(), s.examined);
        // Each entry sets the file list's mask to the matching entry of FilterMasks.
        EXPECT_EQ(picker->FileListBox1->Mask(), TForm2::FilterMasks()[s.entry]);
    }
}

TEST_F(Picker, TheSixthIconOfALibraryOfFortyGivesItsIndex) {
    Open();
    picker->DirectoryListBox1->SetDirectory(folder.path());
    OpenPickerOn(14);
    Choose(QStringLiteral("lib40.dll"));
    // The name box shows the bare file name, not a path.
    EXPECT_EQ(picker->FileNameEdit->text(), QStringLiteral("lib40.dll"));
    ASSERT_EQ(picker->ListBox1->count(), 40);
    ASSERT_EQ(picker->ImageList1.Count(), 40);
    const QString lib = QDir(folder.path()).canonicalPath() + QStringLiteral("/lib40.dll");
    // Each list image is compared by pixels with the icon extracted at the same index from the
    // canonical path.
    for (int k = 0; k < 40; ++k) EXPECT_TRUE(SamePixels(picker->ImageList1.Image(k), plat::ExtractIconA(lib, k))) << k;
    picker->ListBox1->setCurrentRow(5);
    const QRect cell = picker->ListBox1->visualItemRect(picker->ListBox1->item(5));
    const QPoint at = cell.center();
    QWidget* vp = picker->ListBox1->viewport();
    // A press, release, double-click and release at item 5's centre act as a double-click, which
    // picks the icon and closes the picker.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, vp->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    // The stored location uses the folder's canonical full path plus the icon index, not the
    // relative name.
    EXPECT_EQ(form->IconPaths[14], lib + QStringLiteral(",5"));
    EXPECT_TRUE(form->IconChanged[14]);
    EXPECT_EQ(form->ChangeCount, 1);
    EXPECT_TRUE(Shows(14, plat::ExtractIconA(lib, 5)));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(form->isEnabled());
    // Twelve columns of rows 34 high.
    EXPECT_EQ(picker->ListBox1->gridSize(), QSize((417 - 4) / 12, 34));
}

TEST_F(Picker, ClosingWithoutChoosingChangesNothing) {
    Open();
    picker->DirectoryListBox1->SetDirectory(folder.path());
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Anuluj", [&] { picker->CancelButton->click(); }},
        {"Esc",
         [&] {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(picker.get(), &esc);
         }},
        {"close box", [&] { picker->close(); }},
    };
    for (const auto& [what, closeIt] : ways) {
        SCOPED_TRACE(what);
        OpenPickerOn(20);
        // Filter entry 1 lists only red.ico and BLUE.ICO here.
        picker->FilterComboBox1->setCurrentIndex(1);
        Choose(QStringLiteral("red.ico"));
        picker->ListBox1->setCurrentRow(0);
        closeIt();
        EXPECT_FALSE(picker->isVisible());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(form->ChangeCount, 0);
        EXPECT_FALSE(form->IconChanged[20]);
        EXPECT_TRUE(Question(20));
        // Reopened: folder, filter, file and icons as they were.
        OpenPickerOn(20);
        EXPECT_EQ(picker->DirectoryListBox1->Directory(), QDir(folder.path()).canonicalPath());
        EXPECT_EQ(picker->FilterComboBox1->currentIndex(), 1);
        EXPECT_TRUE(picker->FileListBox1->FileName().endsWith(QStringLiteral("/red.ico")));
        // red.ico holds a single icon, so the reopened picker lists one.
        EXPECT_EQ(picker->ListBox1->count(), 1);
        picker->CancelButton->click();
        // The filter goes back to entry 0 so the next way to close starts from the same state.
        picker->FilterComboBox1->setCurrentIndex(0);
    }
}

TEST_F(Picker, ChangeWithoutAnIconSelectedKeepsThePickerOpen) {
    Open();
    OpenPickerOn(3);
    // With nothing chosen, Change leaves the picker open and the form disabled.
    picker->ChangeButton->click();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(form->isEnabled());
    Choose(QStringLiteral("red.ico"));
    // A chosen file with no icon row picked still does not close the picker.
    picker->ChangeButton->click();
    EXPECT_TRUE(picker->isVisible());
    picker->CancelButton->click();
}

// The folder shown last decides which relative names the next read pass finds.
TEST_F(Picker, TheShownFolderDecidesRelativeNames) {
    // Work holds only a lower-case blue.ico, and the first read finds nothing under the upper-case
    // name.
    PutValue({HKEY_LOCAL_MACHINE, kShellIcons, "3", REG_SZ, "BLUE.ICO,0"});
    Open();
    EXPECT_TRUE(Question(9));
    // Showing the folder that holds BLUE.ICO makes it the current directory, so the next read
    // finds the relative name.
    picker->DirectoryListBox1->SetDirectory(folder.path());
    Read();
    EXPECT_TRUE(Shows(9, IconOf("blue.ico")));
}

} // namespace
