// The contact photo: choosing, storing, showing, editing, reloading and
// deleting it, and photo files that are not what they claim.
#include "jpeg_info.h"
#include "okno_kontaktow.h"

#include "application.h"
#include "desktopseam.h"
#include "jpeg.h"
#include "topenpicturedialog.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <sys/stat.h>

using okno::linia;
using testing_support::fake;

namespace {

// A picture with something to see: red left, blue right.
QImage obrazek(int w = 240, int h = 160) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 20, 20));
    QPainter(&img).fillRect(w / 2, 0, w - w / 2, h, QColor(20, 20, 200));
    return img;
}

// Fixture for the photo tests: after the base setup it loads two contacts, 10000 Adamski and 10001
// Bąk, and makes the zrodla folder where every source picture is written. Each test works on these
// two records through the window that otworz returns.
class Zdjecie : public okno::OknoKontaktow {
protected:
    void SetUp() override {
        OknoKontaktow::SetUp();
        dane({linia("10000", "Adamski"), linia("10001", "Bąk")});
        QDir(dir.path()).mkpath("zrodla");
    }
    // A source picture written by Qt's own writer for that kind.
    QString zrodlo(const char* name, const char* format, const QImage& img = obrazek()) {
        // The check is EXPECT and not ASSERT, so a failed save still returns the path and the test
        // goes on, with the file's name in the failure message.
        const QString path = dir.file(QStringLiteral("zrodla/") + QLatin1String(name));
        EXPECT_TRUE(img.save(path, format)) << name;
        return path;
    }
    // Writes the bytes exactly as given. This is how a file gets content that does not match its
    // extension, such as text named .jpg.
    QString zrodloBajty(const char* name, const std::string& bytes) {
        dir.write(QStringLiteral("zrodla/") + QLatin1String(name), bytes);
        return dir.file(QStringLiteral("zrodla/") + QLatin1String(name));
    }
    // Reads the stored photo of a contact. The default id is the first contact, the one otworz
    // shows.
    std::string zapisane(const char* id = "10000") {
        return dir.read(QStringLiteral("foto/%1.jpg").arg(QLatin1String(id)));
    }
    // Both conditions must hold: a hidden label that still keeps an old pixmap does not count as
    // shown.
    static bool pokazane(const TForm_Notatniczek& w) {
        return !w.Image_Zdjecie->isHidden() && !w.Image_Zdjecie->pixmap().isNull();
    }
    // Edit, delete and refresh are expected to switch on and off together. A mismatch fails the
    // test here, not only in the returned value, which is the shared state.
    static bool menuWlaczone(const TForm_Notatniczek& w) {
        EXPECT_EQ(w.pm_edytuj->isEnabled(), w.pm_usun->isEnabled());
        EXPECT_EQ(w.pm_odswiez->isEnabled(), w.pm_usun->isEnabled());
        return w.pm_usun->isEnabled();
    }
    // Queues the path as the fake dialog's answer before Add is triggered. An empty QString stands
    // for a cancelled dialog.
    void wybierz(TForm_Notatniczek& w, const QString& path) {
        fake().dialogAnswers = {path};
        w.pm_dodaj->trigger();
    }
};

// Baseline JPEG is checked through the frame marker 0xC0 and the flags. Quality 85 is checked by
// comparing both quantisation tables, luminance 0 and chrominance 1, with the standard tables
// scaled for 85.
TEST_F(Zdjecie, BitmapIsStoredAsBaselineJpegOfQuality85) {
    auto& w = otworz();
    EXPECT_EQ(w.Panel1->text(), QString::fromUtf8("<brak zdjęcia>"));
    EXPECT_FALSE(pokazane(w));
    EXPECT_FALSE(menuWlaczone(w));
    EXPECT_TRUE(w.pm_dodaj->isEnabled());

    // Choosing a photo must show no message box at all, so the boxes stay empty through the whole
    // save.
    wybierz(w, zrodlo("kot.bmp", "BMP"));
    ASSERT_EQ(fake().dialogs.size(), 1u);
    EXPECT_EQ(fake().dialogs[0].title, QString::fromUtf8("Wybierz plik ze zdjęciem..."));
    EXPECT_EQ(fake().dialogs[0].filter, QString::fromUtf8("Zdjęcia (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp"));
    EXPECT_TRUE(fake().dialogs[0].picturePreview);
    EXPECT_FALSE(fake().dialogs[0].save);
    EXPECT_TRUE(fake().boxes.empty());

    const std::string jpg = zapisane();
    const okno::JpegInfo info = okno::CzytajJpeg(jpg);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(okno::ZnacznikRamki(jpg), 0xC0);
    EXPECT_FALSE(info.progressive);
    EXPECT_FALSE(info.arithmetic);
    EXPECT_EQ(info.components, 3);
    EXPECT_EQ(info.precision, 8);
    EXPECT_EQ(info.space, JCS_YCbCr);
    EXPECT_EQ(info.width, 240);
    EXPECT_EQ(info.height, 160);
    // Both tables must be present before they are compared, so a missing table stops the loop
    // instead of comparing garbage.
    for (int t = 0; t < 2; ++t) {
        ASSERT_TRUE(info.hasQuant[t]);
        EXPECT_EQ(info.quant[t], okno::TablicaStandardowa(t, 85)) << "table " << t;
    }

    EXPECT_TRUE(pokazane(w));
    EXPECT_EQ(w.Image_Zdjecie->pixmap().size(), QSize(133, 142));
    EXPECT_TRUE(menuWlaczone(w));
    // The photo is no change of the record.
    EXPECT_EQ(w.Tag, 0);
    EXPECT_FALSE(w.Label_Ile->font().bold());
    zamknij(w);
    EXPECT_TRUE(fake().boxes.empty());

    // Shown again with the contact: red on the left, blue on the right.
    auto& w2 = otworz();
    ASSERT_TRUE(pokazane(w2));
    const QImage shown = w2.Image_Zdjecie->pixmap().toImage();
    // In the 133 pixels wide shown picture, x=20 lies in the red half and x=110 lies past the
    // middle at about 66, in the blue half. Row 70 is inside both halves.
    EXPECT_GT(QColor(shown.pixel(20, 70)).red(), 150);
    EXPECT_GT(QColor(shown.pixel(110, 70)).blue(), 150);
    EXPECT_TRUE(menuWlaczone(w2));
}

TEST_F(Zdjecie, JpegIsStoredWithItsOwnBytesAndOtherKindsAreConverted) {
    auto& w = otworz();
    const QString jpeg = zrodlo("pies.jpeg", "JPEG");
    wybierz(w, jpeg);
    // A JPEG source is stored byte for byte, so equal bytes prove it was not re-encoded.
    EXPECT_EQ(zapisane(), dir.read("zrodla/pies.jpeg"));
    EXPECT_TRUE(pokazane(w));

    // A new photo replaces the file.
    w.BitBtn3Click();
    wybierz(w, zrodlo("kot.jpg", "JPEG", obrazek(100, 300)));
    EXPECT_EQ(zapisane("10001"), dir.read("zrodla/kot.jpg"));
    // Made by ImageMagick, with gamma, chromaticity, time and text chunks.
    const QString magick = dir.file("zrodla/magick.png");
    // Needs ImageMagick's convert on the path. A non-zero exit stops the test before anything is
    // chosen.
    ASSERT_EQ(std::system(("convert -size 30x20 xc:green " + QFile::encodeName(magick).toStdString()).c_str()), 0);
    wybierz(w, magick);
    // A width of 30 in a readable JPEG shows that the PNG with extra chunks was converted and not
    // refused.
    EXPECT_EQ(okno::CzytajJpeg(zapisane("10001")).width, 30);
    wybierz(w, zrodlo("ptak.png", "PNG"));
    // Typed into the dialog, another kind is converted as a bitmap is.
    const std::string png = zapisane("10001");
    const okno::JpegInfo info = okno::CzytajJpeg(png);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(okno::ZnacznikRamki(png), 0xC0);
    EXPECT_EQ(info.width, 240);
    EXPECT_EQ(info.quant[0], okno::TablicaStandardowa(0, 85));
    EXPECT_TRUE(fake().boxes.empty());
}

// Print workflows and some cameras write four-colour JPEGs; ImageMagick
// writes Adobe's inverted YCCK.
TEST_F(Zdjecie, CmykPhotosAreShownInColour) {
    const QString rgb = zrodlo("rgb.png", "PNG", obrazek());
    const QString cmyk = dir.file("zrodla/cmyk.jpg");
    // Converts the red and blue PNG to a four-colour JPEG. The assertion below makes sure the file
    // really has 4 components before the window sees it.
    ASSERT_EQ(std::system(("convert " + QFile::encodeName(rgb).toStdString() + " -colorspace CMYK " +
                           QFile::encodeName(cmyk).toStdString())
                              .c_str()),
              0);
    ASSERT_EQ(okno::CzytajJpeg(dir.read("zrodla/cmyk.jpg")).components, 4);
    // Red must dominate on the left and blue on the right, each with the other channel low. This
    // catches a picture drawn with inverted or swapped channels.
    const auto kolory = [](const TForm_Notatniczek& w) {
        ASSERT_TRUE(pokazane(w));
        const QImage shown = w.Image_Zdjecie->pixmap().toImage();
        EXPECT_GT(QColor(shown.pixel(20, 70)).red(), 150);
        EXPECT_LT(QColor(shown.pixel(20, 70)).blue(), 80);
        EXPECT_GT(QColor(shown.pixel(110, 70)).blue(), 150);
        EXPECT_LT(QColor(shown.pixel(110, 70)).red(), 80);
    };
    auto& w = otworz();
    wybierz(w, cmyk);
    EXPECT_TRUE(fake().boxes.empty());
    // A CMYK JPEG is still stored with its own bytes, not converted to RGB.
    EXPECT_EQ(zapisane(), dir.read("zrodla/cmyk.jpg"));
    kolory(w);
    EXPECT_TRUE(menuWlaczone(w));
    zamknij(w);
    // Already stored, it shows with the contact.
    auto& w2 = otworz();
    kolory(w2);
    EXPECT_TRUE(menuWlaczone(w2));
}

TEST_F(Zdjecie, CancelKeepsTheStoredPhoto) {
    auto& w = otworz();
    wybierz(w, zrodlo("kot.bmp", "BMP"));
    const std::string przed = zapisane();
    ASSERT_FALSE(przed.empty());
    // The cancelled dialog must leave the file, the picture and the menu as they were.
    wybierz(w, QString()); // cancelled
    EXPECT_EQ(zapisane(), przed);
    EXPECT_TRUE(pokazane(w));
    EXPECT_TRUE(menuWlaczone(w));
}

TEST_F(Zdjecie, DeleteAsksThenEmptiesTheImageAndDisablesTheItems) {
    auto& w = otworz();
    wybierz(w, zrodlo("kot.bmp", "BMP"));
    // Only one answer is queued. The second trigger at the OK step finds the queue empty, which
    // counts as OK.
    fake().boxAnswers = {plat::IDCANCEL};
    w.pm_usun->trigger();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QString::fromUtf8("Chcesz skasować zdjęcie?"));
    EXPECT_EQ(fake().boxes[0].caption, QString::fromUtf8("Ostrzeżenie!"));
    // The default button is the second one, Cancel, so pressing Enter does not delete the photo.
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OKCANCEL | plat::MB_ICONSTOP | plat::MB_DEFBUTTON2);
    EXPECT_TRUE(dir.exists("foto/10000.jpg"));
    EXPECT_TRUE(pokazane(w));

    w.pm_usun->trigger(); // OK
    EXPECT_FALSE(dir.exists("foto/10000.jpg"));
    EXPECT_FALSE(pokazane(w));
    EXPECT_FALSE(menuWlaczone(w));
    EXPECT_TRUE(w.pm_dodaj->isEnabled());
    EXPECT_EQ(w.Tag, 0);
    // After these two clicks the contact still has no photo and the items stay off. Deleting
    // empties the file on disk as well as the view.
    w.BitBtn3Click();
    w.BitBtn1Click();
    EXPECT_FALSE(pokazane(w));
    EXPECT_FALSE(menuWlaczone(w));
}

TEST_F(Zdjecie, EditGoesToTheDesktopOpenerAndRefreshReloads) {
    auto& w = otworz();
    // With no photo, edit only beeps with the exclamation sound and opens nothing.
    w.pm_edytujClick();
    EXPECT_EQ(fake().beeps, std::vector<unsigned>{plat::MB_ICONEXCLAMATION});
    EXPECT_TRUE(fake().opened.empty());

    wybierz(w, zrodlo("kot.bmp", "BMP"));
    w.pm_edytuj->trigger();
    ASSERT_EQ(fake().opened.size(), 1u);
    EXPECT_EQ(fake().opened[0].first, "edit");
    EXPECT_EQ(fake().opened[0].second, dir.file("foto/10000.jpg"));
    // PlikZdjecia must hold the same path that was handed to the opener.
    EXPECT_EQ(PlikZdjecia, dir.file("foto/10000.jpg"));

    // An edit made outside comes in with "Odśwież".
    QImage zielony(50, 50, QImage::Format_RGB32);
    zielony.fill(QColor(10, 220, 10));
    // The edit made outside is simulated by overwriting the stored file with a green 50 by 50 JPEG
    // at quality 90.
    dir.write("foto/10000.jpg", plat::EncodeJpeg(zielony, 90));
    w.pm_odswiez->trigger();
    ASSERT_TRUE(pokazane(w));
    EXPECT_GT(QColor(w.Image_Zdjecie->pixmap().toImage().pixel(60, 70)).green(), 180);
    QFile::remove(dir.file("foto/10000.jpg"));
    // Refreshing after the file is removed clears the picture but does not update the menu, as the
    // last check shows.
    w.pm_odswiez->trigger();
    EXPECT_FALSE(pokazane(w));
    EXPECT_TRUE(menuWlaczone(w)); // the items are left as they were
}

TEST_F(Zdjecie, DoubleClickOnTheAreaChoosesAPhoto) {
    auto& w = otworz();
    // No answer is queued, so this dialog counts as cancelled. The second dialog comes from
    // wybierz and the third from the double click on the image.
    QTest::mouseDClick(w.Panel1, Qt::LeftButton);
    EXPECT_EQ(fake().dialogs.size(), 1u);
    wybierz(w, zrodlo("kot.bmp", "BMP"));
    QTest::mouseDClick(w.Image_Zdjecie, Qt::LeftButton);
    EXPECT_EQ(fake().dialogs.size(), 3u);
}

TEST_F(Zdjecie, PhotoFilesThatCannotBeDecodedShowTheContactWithoutPhoto) {
    QDir(dir.path()).mkpath("foto");
    QDir(dir.path()).mkpath("notes");
    dir.write("notes/10000.txt", "notatka\r\n");
    // A valid 64 by 64 JPEG. Each case below is cut or relabelled from it, so only the part named
    // in the case is wrong.
    const plat::Bytes dobry = plat::EncodeJpeg(obrazek(64, 64), 85);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a picture", "to nie jest obraz"},
        {"empty", ""},
        {"cut short", dobry.substr(0, dobry.size() / 2)},
        {"header only", dobry.substr(0, 200)},
        {"claims 60000 x 60000", okno::ZmienWymiary(dobry, 60000, 60000)},
        {"claims 20000 x 20000", okno::ZmienWymiary(dobry, 20000, 20000)},
        {"claims 1 x 1", okno::ZmienWymiary(dobry, 1, 1)},
    };
    // Each case writes the file before the window opens, so the damaged photo is met on load. The
    // name and the note must still appear, with no message box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("foto/10000.jpg", c.bytes);
        auto& w = otworz();
        EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Adamski");
        EXPECT_EQ(w.Memo_Notatki->toPlainText(), "notatka");
        EXPECT_TRUE(fake().boxes.empty());
        // A JPEG relabelled as 1 by 1 may still decode into something, so only the other cases
        // require that nothing is shown.
        if (c.what != std::string("claims 1 x 1")) {
            EXPECT_FALSE(pokazane(w));
        }
        // The file is there: it can still be edited, reloaded or removed.
        EXPECT_TRUE(menuWlaczone(w));
        zamknij(w);
    }
    {
        dir.write("foto/10000.jpg", "to nie jest obraz");
        auto& w = otworz();
        w.pm_edytuj->trigger();
        ASSERT_EQ(fake().opened.size(), 1u);
        EXPECT_EQ(fake().opened[0].second, dir.file("foto/10000.jpg"));
        w.pm_odswiez->trigger();
        EXPECT_FALSE(pokazane(w));
        EXPECT_TRUE(menuWlaczone(w));
        w.pm_usun->trigger(); // OK
        EXPECT_FALSE(dir.exists("foto/10000.jpg"));
        EXPECT_FALSE(menuWlaczone(w));
        zamknij(w);
    }
    // A pipe in the photo's place holds nothing up.
    QFile::remove(dir.file("foto/10000.jpg"));
    // A FIFO with no writer would block a plain open for reading. Here the window must still open,
    // and unlike a damaged regular file it leaves the items off.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("foto/10000.jpg")).constData(), 0600), 0);
    auto& w = otworz();
    EXPECT_EQ(w.ComboBox_Nazwa->Text(), "Adamski");
    EXPECT_FALSE(pokazane(w));
    EXPECT_FALSE(menuWlaczone(w));
    // Refreshing must not block on the FIFO either.
    w.pm_odswiezClick();
    EXPECT_FALSE(pokazane(w));
}

TEST_F(Zdjecie, ChosenFilesThatAreNoPictureGiveAnErrorAndStoreNothing) {
    auto& w = otworz();
    wybierz(w, zrodlo("dobry.bmp", "BMP"));
    const std::string dobry = zapisane();
    ASSERT_FALSE(dobry.empty());
    const plat::Bytes jpg = plat::EncodeJpeg(obrazek(64, 64), 85);
    QImage bmpImg = obrazek(16, 16);
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        bmpImg.save(&b, "BMP");
    }
    std::string klamliwyBmp(bmp.constData(), static_cast<size_t>(bmp.size()));
    // Width and height of the bitmap's info header: 40000 x 40000.
    for (int k : {18, 22}) {
        klamliwyBmp[static_cast<size_t>(k)] = '\x40';
        klamliwyBmp[static_cast<size_t>(k) + 1] = '\x9C';
        klamliwyBmp[static_cast<size_t>(k) + 2] = '\0';
        klamliwyBmp[static_cast<size_t>(k) + 3] = '\0';
    }
    // A PNG whose text chunk claims 1.5 GB just before its end.
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        obrazek(16, 16).save(&b, "PNG");
    }
    // Drops the last 12 bytes, the empty IEND chunk (length, type and CRC), so that the new chunk
    // goes before it. The 20 bytes are a 4-byte length, "tEXt" and the 12 bytes "date:create\0".
    // The length field claims far more data than follows, and IEND is then added back.
    std::string olbrzymiPng(png.constData(), static_cast<size_t>(png.size()) - 12);
    olbrzymiPng +=
        std::string("\x5B\x00\x00\x25tEXtdate:create\0", 20) + std::string(png.constData() + png.size() - 12, 12);
    // A folder and a FIFO whose names end like pictures, to check that a non-regular file is
    // refused by kind and not by its name.
    QDir(dir.path()).mkpath("zrodla/folder.jpg");
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("zrodla/rura.bmp")).constData(), 0600), 0);
    // Progressive: all its coefficients would be kept, whatever the scale.
    QByteArray progresywny;
    {
        QBuffer b(&progresywny);
        b.open(QIODevice::WriteOnly);
        QImageWriter writer(&b, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(obrazek(64, 64)));
    }
    const std::string olbrzymiProgresywny =
        okno::ZmienWymiary(std::string(progresywny.constData(), static_cast<size_t>(progresywny.size())), 20000, 20000);
    const char* nieObraz = "Plik %1 nie zawiera obrazu, który można odczytać";
    const char* zaDuzy = "Obraz w pliku %1 jest za duży";
    const struct {
        const char* what;
        QString path;
        const char* text; // the box's text starts so, the file's path for %1
    } cases[] = {
        {"text named .jpg", zrodloBajty("tekst.jpg", "to nie jest obraz"), nieObraz},
        {"text named .bmp", zrodloBajty("tekst.bmp", "to nie jest obraz"), nieObraz},
        {"cut-short JPEG", zrodloBajty("urwany.jpg", jpg.substr(0, jpg.size() * 2 / 3)), nieObraz},
        {"JPEG claiming 60000 x 60000", zrodloBajty("olbrzym.jpg", okno::ZmienWymiary(jpg, 60000, 60000)), zaDuzy},
        {"progressive JPEG claiming 20000 x 20000", zrodloBajty("olbrzym2.jpg", olbrzymiProgresywny), zaDuzy},
        {"bitmap claiming 40000 x 40000", zrodloBajty("olbrzym.bmp", klamliwyBmp), nieObraz},
        {"empty file", zrodloBajty("pusty.jpeg", ""), nieObraz},
        {"PNG with a text chunk claiming 1.5 GB", zrodloBajty("tekst.png", olbrzymiPng), nieObraz},
        {"an icon typed in",
         zrodloBajty("ikona.xpm", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n"), nieObraz},
        {"a folder", dir.file("zrodla/folder.jpg"), "%1 nie jest plikiem z obrazem"},
        {"a pipe", dir.file("zrodla/rura.bmp"), "%1 nie jest plikiem z obrazem"},
        {"missing", dir.file("zrodla/nie-ma.jpg"), "Nie można otworzyć pliku %1: "},
    };
    // Boxes are cleared for each case, so the single box belongs to this case alone. The stored
    // photo must still equal the first good one, and the items stay on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake().boxes.clear();
        wybierz(w, c.path);
        ASSERT_EQ(fake().boxes.size(), 1u);
        EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
        // Only the start is compared. For a missing file the system's reason follows the colon and
        // is not fixed by the test.
        EXPECT_TRUE(fake().boxes[0].text.startsWith(QString::fromUtf8(c.text).arg(c.path)))
            << fake().boxes[0].text.toStdString();
        EXPECT_EQ(zapisane(), dobry);
        EXPECT_TRUE(menuWlaczone(w));
    }
}

TEST_F(Zdjecie, AFotoFolderThatCannotBeWrittenKeepsThePictureShown) {
    // A file where the folder should be: no one, root included, can write
    // into it.
    QDir(dir.path()).rmdir("foto");
    dir.write("foto", "");
    auto& w = otworz();
    // The save fails with one stop box. The chosen picture stays shown, but no file is stored, so
    // the items stay off and the record is not marked as changed.
    wybierz(w, zrodlo("kot.bmp", "BMP"));
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_TRUE(pokazane(w));
    EXPECT_FALSE(menuWlaczone(w));
    EXPECT_EQ(w.Tag, 0);
    // The file that stands in place of the folder is not written to.
    EXPECT_EQ(dir.read("foto"), "");
}

TEST_F(Zdjecie, NoPhotoIsStoredOrDeletedWhileNoContactIsShown) {
    dane({});
    auto& w = otworz();
    // With no records, Biezacy is -1. Add, double click and delete must each only beep, three
    // beeps in all, with no dialog, no box and no file.
    EXPECT_EQ(Biezacy, -1);
    fake().dialogAnswers = {zrodlo("kot.bmp", "BMP")};
    w.pm_dodaj->trigger();
    w.Panel_ZdjecieDblClick();
    w.pm_usun->trigger();
    EXPECT_TRUE(fake().dialogs.empty());
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(fake().beeps.size(), 3u);
    // entryList of a folder that does not exist is also empty, so this holds whether or not foto
    // was ever created.
    EXPECT_TRUE(QDir(dir.file("foto")).entryList(QDir::Files).isEmpty());
}

// The dialog the desktop seam shows for the photo: the filter's name reads
// as written, its patterns not once more after it.
TEST(OknoObrazu, TheFilterNamesItsPatternsOnce) {
    plat::FileDialogRequest r;
    r.title = QString::fromUtf8("Wybierz plik ze zdjęciem...");
    r.filter = QString::fromUtf8("Zdjęcia (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp");
    r.picturePreview = true;
    QStringList shown;
    // FileDialog blocks in the dialog's own event loop, so the check runs from timers inside that
    // loop. It retries every 10 ms until the modal dialog exists.
    std::function<void()> look = [&] {
        auto* dlg = qobject_cast<plat::TOpenPictureDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            QTimer::singleShot(10, look);
            return;
        }
        // The combo is read only if one with that name exists. If none is found, the list stays
        // empty and the last check fails.
        if (auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
        // The patterns still choose the files.
        EXPECT_EQ(dlg->nameFilters().join(QLatin1Char('|')).toStdString(),
                  "Zdjęcia (*.jpg;*.jpeg;*.bmp) (*.jpg *.jpeg *.bmp)");
        // Rejecting the dialog ends its loop, and FileDialog then returns an empty result.
        dlg->reject();
    };
    // The first timer must be queued before the blocking call, or nothing would look at the
    // dialog.
    QTimer::singleShot(0, look);
    EXPECT_TRUE(plat::desktopSeam().FileDialog(nullptr, r).isEmpty());
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), "Zdjęcia (*.jpg;*.jpeg;*.bmp)");
}

// The picture dialog is Qt's own, so that the preview is ours in every
// desktop.
TEST(OknoObrazu, PreviewShowsThePictureUnderTheCursor) {
    testing_support::TempDir d;
    ASSERT_TRUE(obrazek(400, 200).save(d.file("duzy.bmp"), "BMP"));
    d.write("tekst.jpg", "to nie jest obraz");
    plat::TOpenPictureDialog dlg(nullptr, QString::fromUtf8("Wybierz plik ze zdjęciem..."), d.path(),
                                 QStringLiteral("Zdjęcia (*.jpg *.jpeg *.bmp)"));
    // Qt's own dialog is required, since a native one would not carry the preview widgets.
    EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
    ASSERT_TRUE(dlg.PreviewImage()->isVisibleTo(&dlg));
    // Emitting the signal by hand drives the preview without showing the dialog. The 400 by 200
    // picture is scaled to 160 by 80, keeping 2:1, while the size label reports the original size.
    emit dlg.currentChanged(d.file("duzy.bmp"));
    const QPixmap p = dlg.PreviewImage()->pixmap();
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.size(), QSize(160, 80));
    EXPECT_EQ(dlg.PreviewSize()->text(), QString::fromUtf8("400 × 200"));
    emit dlg.currentChanged(d.file("tekst.jpg"));
    // A file that does not decode clears the preview instead of leaving the last picture.
    EXPECT_TRUE(dlg.PreviewImage()->pixmap().isNull());
    // Moving the cursor in the dialog's own list does the same.
    dlg.show();
    dlg.selectFile(d.file("duzy.bmp"));
    // The list updates the current file through the event loop, so the check polls for up to 5000
    // ms instead of testing once.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.PreviewImage()->pixmap().isNull(), 5000);
}

} // namespace
