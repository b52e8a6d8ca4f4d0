// The contacts window against notes and photo files that are not what they
// should be: left behind, not removable, not readable, not nameable.
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"

#include "fakeseam.h"
#include "okno_kontaktow.h"
#include "files.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using testing_support::fake;

namespace {

// Builds a record line with only the identifier and the name set; the name goes in as given, with
// no conversion to code page 1250.
plat::Bytes linia(const char* id, const char* nazwa) {
    RekordKontaktu r;
    r.pola[nota::ID] = id;
    r.pola[nota::Nazwa] = nazwa;
    return r.Linia();
}

class NotatniczekPliki : public okno::OknoKontaktow {
protected:
    // Every test gets empty notes and foto folders beside the data file, so only the files a test
    // writes there can get in the way.
    void SetUp() override {
        OknoKontaktow::SetUp();
        QDir(dir.path()).mkpath("notes");
        QDir(dir.path()).mkpath("foto");
    }
    // Something no one can delete as a file: a folder with a file in it.
    void nieUsuwalny(const char* name) {
        // A folder with a file in it can neither be removed nor read as a file. It stands for a
        // notes or photo file that cannot be deleted.
        QDir(dir.path()).mkpath(QString::fromLatin1(name));
        dir.write(QString::fromLatin1(name) + QStringLiteral("/inside"), "x");
    }
};

// A confirmed delete with both files left behind still removes the record, then reports both paths
// in one stop box.
TEST_F(NotatniczekPliki, ADeleteThatLeavesThePhotoOrNotesSaysSo) {
    dane({linia("10000", "Adamski"), linia("10001", "Bak")});
    nieUsuwalny("foto/10000.jpg");
    nieUsuwalny("notes/10000.txt");
    auto& w = otworz();
    fake().boxes.clear();    // a folder as notes cannot be read either
    w.Button_Kasuj->click(); // confirmed
    // Box 0 is the delete confirmation; box 1 is the error listing the files.
    ASSERT_EQ(fake().boxes.size(), 2u);
    const testing_support::BoxCall& box = fake().boxes[1];
    EXPECT_EQ(box.flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_TRUE(box.text.contains(QStringLiteral("Nie można usunąć pliku ") +
                                  QDir::toNativeSeparators(dir.file("foto/10000.jpg"))))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(dir.file("notes/10000.txt")))) << box.text.toStdString();
    // The contact is gone all the same, and the window shows the next one.
    EXPECT_EQ(w.SH_Data.Count(), 1);
    EXPECT_EQ(dir.read("Kestrova.data"), plat::LineList::Join({linia("10001", "Bak")}));
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Bak");
    EXPECT_EQ(w.Label_Ile->text(), "1/1");
}

// With no records and notes/10000.txt left behind, 10000 is skipped and 10001 is given. After
// record 10005, 10006 is skipped because of its photo, giving 10007.
TEST_F(NotatniczekPliki, ANewContactNeverGetsAnIdentifierWhoseFilesAreLeft) {
    struct Case {
        std::vector<plat::Bytes> lines;
        std::vector<const char*> left;
        const char* expected;
    } cases[] = {
        {{}, {"notes/10000.txt"}, "10001"},
        {{}, {"foto/10000.jpg", "foto/10001.jpg", "notes/10002.txt"}, "10003"},
        {{linia("10005", "Adamski")}, {"foto/10006.jpg"}, "10007"},
        {{linia("10005", "Adamski")}, {}, "10006"},
    };
    for (const Case& c : cases) {
        // Both folders are rebuilt for each case, so files left by the previous case do not count.
        QDir(dir.file("notes")).removeRecursively();
        QDir(dir.file("foto")).removeRecursively();
        QDir(dir.path()).mkpath("notes");
        QDir(dir.path()).mkpath("foto");
        for (const char* f : c.left) dir.write(QString::fromLatin1(f), "left");
        dane(c.lines);
        auto& w = otworz();
        w.Button_DodajClick();
        EXPECT_EQ(w.Edit_ID->text(), QString::fromLatin1(c.expected));
        for (const char* f : c.left) EXPECT_EQ(dir.read(QString::fromLatin1(f)), "left") << f;
        // The window is destroyed and its deferred deletions run before the next case opens one on
        // other data.
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A folder and a named pipe each stand where a notes file should be. The pipe case also shows that
// the read does not wait for a writer.
TEST_F(NotatniczekPliki, NotesThatCannotBeReadLeaveAnEmptyMemoThatIsNeverSaved) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"folder", [this](const QString&) { nieUsuwalny("notes/10001.txt"); }},
        {"pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dane({linia("10000", "Adamski"), linia("10001", "Bak")});
        dir.write("notes/10000.txt", "pierwsze\r\n");
        const QString notes = dir.file("notes/10001.txt");
        c.make(notes);
        fake().boxes.clear();
        auto& w = otworz();
        ASSERT_EQ(w.Memo_Notatki->toPlainText(), "pierwsze");
        // Moving on reports the path in one stop box. The counter still moves to 2/2, and the memo
        // is empty and read-only.
        w.BitBtn3Click(); // the next contact: its notes cannot be read
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
        EXPECT_TRUE(fake().boxes[0].text.startsWith(QStringLiteral("Nie można otworzyć pliku ") +
                                                    QDir::toNativeSeparators(notes)))
            << fake().boxes[0].text.toStdString();
        EXPECT_EQ(w.Memo_Notatki->toPlainText(), "");
        EXPECT_TRUE(w.Memo_Notatki->isReadOnly());
        EXPECT_EQ(w.Label_Ile->text(), "2/2");
        w.Edit_Firma->setText(QStringLiteral("Firma"));
        // Saving that contact writes its record, and no regular notes file appears where the
        // folder or pipe stands.
        w.Button_ZapiszClick();
        EXPECT_NE(plat::LineList::Split(dir.read("Kestrova.data"))[1].find("Firma"), std::string::npos)
            << "the record is saved";
        EXPECT_FALSE(QFileInfo(notes).isFile()) << "the notes were written over";
        // The first contact's notes are its own again, and can be edited.
        w.BitBtn1Click();
        EXPECT_EQ(w.Memo_Notatki->toPlainText(), "pierwsze");
        EXPECT_FALSE(w.Memo_Notatki->isReadOnly());
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both kinds of leftover are cleared, since the path is a pipe in one case and a folder in
        // the other.
        QFile::remove(notes);
        QDir(notes).removeRecursively();
    }
}

// An identifier with a slash cannot name a file in the notes folder. Typed notes are reported in a
// box, the record is still saved, and no notes file is written.
TEST_F(NotatniczekPliki, TypedNotesOfAnIdentifierThatNamesNoFileAreReported) {
    dane({linia("a/b", "Adamski")});
    auto& w = otworz();
    w.Memo_Notatki->setPlainText(QStringLiteral("notatka"));
    w.Edit_Firma->setText(QStringLiteral("Firma"));
    w.Button_ZapiszClick();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_TRUE(fake().boxes[0].text.contains(QStringLiteral("notatek"))) << fake().boxes[0].text.toStdString();
    EXPECT_NE(dir.read("Kestrova.data").find("Firma"), std::string::npos) << "the record itself is saved";
    EXPECT_TRUE(QDir(dir.file("notes")).entryList(QDir::Files).isEmpty());
}

TEST_F(NotatniczekPliki, ADataFileThatIsAPipeIsReportedAndNeverWaitedFor) {
    // The data file is a named pipe. Opening must be refused with a box saying it is not a regular
    // file, rather than blocking on the read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("Kestrova.data")).constData(), 0600), 0);
    main = std::make_unique<TForm_Main>();
    fake().boxes.clear(); // the start-up reminder could not read it either
    main->RxTrayIcon1->OnDblClick();
    EXPECT_EQ(Form_Notatniczek, nullptr);
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_TRUE(fake().boxes[0].text.contains(QStringLiteral("Kestrova.data")));
    EXPECT_TRUE(fake().boxes[0].text.contains(QStringLiteral("To nie jest zwykły plik")))
        << fake().boxes[0].text.toStdString();
}

} // namespace
