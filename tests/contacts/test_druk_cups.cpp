// Business cards on a real print system: a CUPS scheduler of the test's
// own with PDF printers (the packaged one and queues with PPDs of the
// test's own: other default paper, margins, resolution) and driverless IPP
// Everywhere printers on localhost; the card goes through Qt's print
// support to a queue, and the PDF that comes out is read back with
// poppler's tools, the raster a driverless printer got with libcups.
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"
#include "contacts/wizytowka.h"

#include "application.h"
#include "guiapplication.h"
#include "fakeseam.h"
#include "files.h"
#include "privatecups.h"
#include "qtprinter.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using testing_support::fake;
using testing_support::PrivateCups;
using testing_support::TempDir;

namespace {

struct Skala {
    double s = 1; // rendered pixels per printer pixel
    QPointF o;    // the printable area's corner on the rendered page
};

// The test's own PDF queues: a printer's paper, printable area and
// resolution as its PPD states them.
struct Kolejka {
    const char* nazwa;
    const char* papier;  // the default paper, A4 or A5
    QMarginsF marginesy; // hardware margins in points: left, top, right, bottom
    int dpi;             // the default resolution
};
const Kolejka kA5{"KestrovaA5", "A5", {}, 300};
const Kolejka kMarginesy{"KestrovaMarginesy", "A4", {24, 6, 6, 30}, 600};
// The packaged PDF printer: A4, the whole page printable, 300 dpi.
const Kolejka kPdf{PrivateCups::kQueue, "A4", {}, 300};

QString ppd(const Kolejka& k) {
    struct Arkusz {
        const char* nazwa;
        int w, h;
    };
    QString rozmiary, obszary, wymiary;
    for (const Arkusz& a : {Arkusz{"A4", 595, 842}, Arkusz{"A5", 420, 595}}) {
        const QString kod =
            QStringLiteral("\"<</PageSize[%1 %2]/ImagingBBox null>>setpagedevice\"\n").arg(a.w).arg(a.h);
        rozmiary += QStringLiteral("*PageSize %1/%1: ").arg(a.nazwa) + kod;
        obszary += QStringLiteral("*ImageableArea %1/%1: \"%2 %3 %4 %5\"\n")
                       .arg(a.nazwa)
                       .arg(k.marginesy.left())
                       .arg(k.marginesy.bottom())
                       .arg(a.w - k.marginesy.right())
                       .arg(a.h - k.marginesy.top());
        wymiary += QStringLiteral("*PaperDimension %1/%1: \"%2 %3\"\n").arg(a.nazwa).arg(a.w).arg(a.h);
    }
    QString regiony = rozmiary;
    regiony.replace(QStringLiteral("*PageSize "), QStringLiteral("*PageRegion "));
    return QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"KESTROVA.PPD\"\n"
                          "*Manufacturer: \"Generic\"\n*Product: \"(Kestrova test printer)\"\n"
                          "*ModelName: \"Kestrova test printer\"\n*ShortNickName: \"Kestrova test printer\"\n"
                          "*NickName: \"Kestrova test printer\"\n*PSVersion: \"(3010.000) 0\"\n"
                          "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
                          "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
                          "*TTRasterizer: Type42\n"
                          "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                          "*DefaultPageSize: %1\n%2*CloseUI: *PageSize\n"
                          "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
                          "*DefaultPageRegion: %1\n%3*CloseUI: *PageRegion\n"
                          "*DefaultImageableArea: %1\n%4*DefaultPaperDimension: %1\n%5"
                          "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 20 AnySetup *Resolution\n"
                          "*DefaultResolution: %6dpi\n"
                          "*Resolution 300dpi/300 DPI: \"<</HWResolution[300 300]>>setpagedevice\"\n"
                          "*Resolution 600dpi/600 DPI: \"<</HWResolution[600 600]>>setpagedevice\"\n"
                          "*CloseUI: *Resolution\n*DefaultFont: Courier\n"
                          "*Font Courier: Standard \"(002.004S)\" Standard ROM\n")
        .arg(QLatin1String(k.papier), rozmiary, regiony, obszary, wymiary)
        .arg(k.dpi);
}

// The test's driverless printers, as an IPP Everywhere printer describes
// itself: sizes and margins in hundredths of a millimetre.
struct Arkusz {
    const char* nazwa;
    int w, h;
};
const Arkusz kIsoA4{"iso_a4_210x297mm", 21000, 29700};
const Arkusz kLetter{"na_letter_8.5x11in", 21590, 27940};
struct Bezsterownikowa {
    const char* nazwa;
    Arkusz papier; // the default paper; A4 and Letter are both there
    int margines;  // on every edge
    int dpi;       // the only resolution
};
// Margins of 5 mm, no whole number of points.
const Bezsterownikowa kIpp5mm{"KestrovaIpp5mm", kIsoA4, 500, 300};
const Bezsterownikowa kIppLetter{"KestrovaIppLetter", kLetter, 635, 600};

QString atrybuty(const Bezsterownikowa& d) {
    const auto kolekcja = [&](const Arkusz& a) {
        return QStringLiteral("{MEMBER keyword media-size-name %1 MEMBER collection media-size {MEMBER integer "
                              "x-dimension %2 MEMBER integer y-dimension %3} MEMBER integer media-bottom-margin %4 "
                              "MEMBER integer media-left-margin %4 MEMBER integer media-right-margin %4 MEMBER "
                              "integer media-top-margin %4}")
            .arg(QLatin1String(a.nazwa))
            .arg(a.w)
            .arg(a.h)
            .arg(d.margines);
    };
    const Arkusz& inny = QLatin1String(d.papier.nazwa) == QLatin1String(kIsoA4.nazwa) ? kLetter : kIsoA4;
    const QString dpi = QString::number(d.dpi) + QStringLiteral("dpi");
    QString s;
    s += QStringLiteral("ATTR keyword media-default %1\n").arg(QLatin1String(d.papier.nazwa));
    s += QStringLiteral("ATTR keyword media-ready %1\n").arg(QLatin1String(d.papier.nazwa));
    s += QStringLiteral("ATTR keyword media-supported %1,%2\n")
             .arg(QLatin1String(d.papier.nazwa), QLatin1String(inny.nazwa));
    s += QStringLiteral("ATTR collection media-size-supported {MEMBER integer x-dimension %1 MEMBER integer "
                        "y-dimension %2},{MEMBER integer x-dimension %3 MEMBER integer y-dimension %4}\n")
             .arg(d.papier.w)
             .arg(d.papier.h)
             .arg(inny.w)
             .arg(inny.h);
    s += QStringLiteral("ATTR collection media-col-database %1,%2\n").arg(kolekcja(d.papier), kolekcja(inny));
    s += QStringLiteral("ATTR collection media-col-default %1\n").arg(kolekcja(d.papier));
    s += QStringLiteral("ATTR collection media-col-ready %1\n").arg(kolekcja(d.papier));
    for (const char* brzeg : {"bottom", "left", "right", "top"})
        s += QStringLiteral("ATTR integer media-%1-margin-supported %2\n").arg(QLatin1String(brzeg)).arg(d.margines);
    s += QStringLiteral("ATTR keyword print-color-mode-default monochrome\n"
                        "ATTR keyword print-color-mode-supported monochrome\n"
                        "ATTR keyword sides-default one-sided\nATTR keyword sides-supported one-sided\n");
    s += QStringLiteral("ATTR resolution printer-resolution-default %1\n").arg(dpi);
    s += QStringLiteral("ATTR resolution printer-resolution-supported %1\n").arg(dpi);
    s += QStringLiteral("ATTR resolution pwg-raster-document-resolution-supported %1\n").arg(dpi);
    s += QStringLiteral("ATTR keyword pwg-raster-document-type-supported black_1,sgray_8\n");
    s += QStringLiteral("ATTR keyword urf-supported V1.4,CP1,W8,RS%1\n").arg(d.dpi);
    return s;
}

// The first page of the raster a driverless printer got (PWG or Apple
// raster), in grey, 0 black.
struct Raster {
    QImage obraz;
    int dpiX = 0, dpiY = 0;
    QString blad;
};
Raster raster(const QString& plik) {
    Raster r;
    const int fd = open(QFile::encodeName(plik).constData(), O_RDONLY);
    if (fd < 0) {
        r.blad = QStringLiteral("cannot open ") + plik;
        return r;
    }
    cups_raster_t* ras = cupsRasterOpen(fd, CUPS_RASTER_READ);
    cups_page_header2_t h{};
    if (!ras || !cupsRasterReadHeader2(ras, &h)) {
        r.blad = QStringLiteral("no raster page in ") + plik;
    } else {
        r.dpiX = static_cast<int>(h.HWResolution[0]);
        r.dpiY = static_cast<int>(h.HWResolution[1]);
        const bool czarny = h.cupsColorSpace == CUPS_CSPACE_K; // 1 is ink, else 1 is light
        const unsigned bpp = h.cupsBitsPerPixel;
        if (bpp != 1 && bpp != 8 && bpp != 24) r.blad = QStringLiteral("%1 bits per pixel").arg(bpp);
        QImage img(static_cast<int>(h.cupsWidth), static_cast<int>(h.cupsHeight), QImage::Format_Grayscale8);
        std::vector<unsigned char> linia(h.cupsBytesPerLine);
        for (unsigned y = 0; y < h.cupsHeight && r.blad.isEmpty(); ++y) {
            if (cupsRasterReadPixels(ras, linia.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
                r.blad = QStringLiteral("the raster ends at line %1").arg(y);
                break;
            }
            uchar* out = img.scanLine(static_cast<int>(y));
            for (unsigned x = 0; x < h.cupsWidth; ++x) {
                int v = 0;
                if (bpp == 1) v = (linia[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                else if (bpp == 8) v = linia[x];
                else v = qGray(linia[3 * x], linia[3 * x + 1], linia[3 * x + 2]);
                out[x] = static_cast<uchar>(czarny ? 255 - v : v);
            }
        }
        if (r.blad.isEmpty()) r.obraz = img;
    }
    if (ras) cupsRasterClose(ras);
    close(fd);
    return r;
}

// The paper of the newest job on the queue, as the scheduler holds it.
QString papierZadania(const char* kolejka) {
    cups_job_t* zadania = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &zadania, kolejka, 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    for (int i = 0; i < n; ++i) id = std::max(id, zadania[i].id);
    cupsFreeJobs(n, zadania);
    if (id == 0) return QStringLiteral("(no job on %1)").arg(QLatin1String(kolejka));
    ipp_t* req = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* resp = cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/");
    QString papier = QStringLiteral("(no media on job %1: %2)").arg(id).arg(QString::fromUtf8(cupsLastErrorString()));
    if (ipp_attribute_t* a = resp ? ippFindAttribute(resp, "media", IPP_TAG_ZERO) : nullptr) {
        char buf[256];
        ippAttributeString(a, buf, sizeof buf);
        papier = QString::fromUtf8(buf);
    }
    ippDelete(resp);
    return papier;
}

class DrukCups : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plat::InitQtApplication(*qApp);
        cupsDir = new TempDir;
        cups = new PrivateCups(cupsDir->path());
        *startError = cups->Start();
        for (const Kolejka* k : {&kA5, &kMarginesy}) {
            if (!startError->isEmpty()) break;
            const QString plik = cupsDir->path() + QLatin1Char('/') + k->nazwa + QStringLiteral(".ppd");
            QFile f(plik);
            if (!f.open(QIODevice::WriteOnly) || f.write(ppd(*k).toLatin1()) < 0) *startError = "cannot write " + plik;
            f.close();
            if (startError->isEmpty()) *startError = cups->AddQueue(k->nazwa, plik);
        }
        for (const Bezsterownikowa* d : {&kIpp5mm, &kIppLetter}) {
            if (!startError->isEmpty() || !ippError->isEmpty()) break;
            *ippError = cups->AddDriverlessQueue(d->nazwa, atrybuty(*d));
        }
    }
    static void TearDownTestSuite() {
        delete cups;
        cups = nullptr;
        delete cupsDir;
        cupsDir = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(startError->isEmpty()) << "no private CUPS scheduler: " << startError->toStdString();
        fake().programFolder = dir.folder();
        fake().programFile = dir.file("Kestrova");
        Biezacy = -1;
        dir.write("Kestrova.ini", "[Terminy]\r\nAUTOTERMINY=0\r\n");
        RekordKontaktu r;
        const auto pl = [](const char* s) { return plat::toCp1250(QString::fromUtf8(s)); };
        r.pola[nota::ID] = "00001";
        r.pola[nota::Nazwa] = pl("Kowalski Jan");
        r.pola[nota::TelDom] = pl("22 111 22 33");
        r.pola[nota::Email] = pl("jan@example.pl");
        r.pola[nota::DomUlica] = pl("Długa 1");
        dir.write("Kestrova.data", plat::LineList::Join({r.Linia()}));
    }
    void TearDown() override {
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        fake().printer = nullptr;
    }

    // The production printer object on a queue, chosen by its name, or
    // the default one when none is given; the contacts window open.
    void przygotuj(const char* kolejka) {
        EXPECT_TRUE(QPrinterInfo::availablePrinterNames().contains(PrivateCups::kQueue))
            << QPrinterInfo::availablePrinterNames().join(", ").toStdString();
        drukarka = std::make_unique<plat::QtPrinter>();
        if (kolejka) drukarka->SetPrinterName(QLatin1String(kolejka));
        fake().printer = drukarka.get();
        if (!main) main = std::make_unique<TForm_Main>();
        if (!Form_Notatniczek) main->KontaktyClick();
        EXPECT_NE(Form_Notatniczek, nullptr);
    }

    // Prints through the production printer object; the PDF that comes out.
    QString drukuj(bool dziesiec, const char* kolejka = PrivateCups::kQueue) {
        przygotuj(kolejka);
        EXPECT_EQ(drukarka->PrinterName(), QLatin1String(kolejka));
        if (!Form_Notatniczek) return {};
        Form_Notatniczek->druk_10->setChecked(dziesiec);
        const QStringList before = cups->Pdfs();
        Form_Notatniczek->druk1Click();
        EXPECT_TRUE(fake().boxes.empty()) << (fake().boxes.empty() ? "" : fake().boxes[0].text.toStdString());
        const QString pdf = cups->WaitForPdf(before);
        EXPECT_FALSE(pdf.isEmpty()) << "no PDF from the queue\n" << cups->LogTail().toStdString();
        return pdf;
    }

    // The page rendered at 300 pixels per inch, without smoothing so that
    // a line thinner than a pixel still darkens one; the scale from the
    // printer's pixels to it and the printable area's corner on it, as the
    // queue's PPD states it.
    QImage strona(const QString& pdf, Skala* skala, const Kolejka& kolejka = kPdf) {
        const int dpi = drukarka->LogPixelsX();
        skala->s = 300.0 / dpi;
        skala->o = QPointF(kolejka.marginesy.left(), kolejka.marginesy.top()) * 300.0 / 72.0;
        QString out;
        const QString prefix = dir.file("strona");
        EXPECT_TRUE(cups->Run(
            "pdftoppm",
            {"-r", "300", "-gray", "-aa", "no", "-aaVector", "no", "-f", "1", "-l", "1", "-singlefile", pdf, prefix},
            &out))
            << out.toStdString();
        QImage img(prefix + ".pgm");
        EXPECT_FALSE(img.isNull());
        return img.convertToFormat(QImage::Format_Grayscale8);
    }

    static QString tekst(const QString& pdf) {
        QString out;
        EXPECT_TRUE(cups->Run("pdftotext", {"-layout", pdf, "-"}, &out)) << out.toStdString();
        return out;
    }

    static QString pdfinfo(const QString& pdf) {
        QString out;
        EXPECT_TRUE(cups->Run("pdfinfo", {pdf}, &out)) << out.toStdString();
        return out;
    }

    TempDir dir;
    std::unique_ptr<TForm_Main> main;
    std::unique_ptr<plat::QtPrinter> drukarka;

    // Prints the card or ten on a driverless queue, chosen by its name, or
    // the one the printer object holds when none is given; the file of
    // the job that reached the printer.
    QString drukujBezsterownikowo(bool dziesiec, const char* kolejka) {
        if (kolejka) przygotuj(kolejka);
        if (!Form_Notatniczek) return {};
        const QString nazwa = drukarka->PrinterName();
        const QStringList before = cups->DriverlessJobs(nazwa);
        Form_Notatniczek->druk_10->setChecked(dziesiec);
        Form_Notatniczek->druk1Click();
        EXPECT_TRUE(fake().boxes.empty()) << (fake().boxes.empty() ? "" : fake().boxes[0].text.toStdString());
        const QString plik = cups->WaitForDriverlessJob(nazwa, before);
        EXPECT_FALSE(plik.isEmpty()) << "nothing reached " << nazwa.toStdString() << "\n"
                                     << cups->LogTail().toStdString();
        return plik;
    }

    static TempDir* cupsDir;
    static PrivateCups* cups;
    static QString* startError;
    static QString* ippError;
};
TempDir* DrukCups::cupsDir = nullptr;
PrivateCups* DrukCups::cups = nullptr;
QString* DrukCups::startError = new QString;
QString* DrukCups::ippError = new QString;

// A dark pixel within two pixels of (x, y).
bool ciemny(const QImage& img, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
            if (qGray(img.pixel(px, py)) < 128) return true;
        }
    return false;
}

// Whether the outline of a frame drawn in the printer's pixels from
// (x1, y1) to (x2, y2) is on the rendered page: every sampled point of its
// four edges dark.
bool ramka(const QImage& img, const Skala& k, double x1, double y1, double x2, double y2) {
    auto c = [&](double x, double y) { return ciemny(img, qRound(k.o.x() + x * k.s), qRound(k.o.y() + y * k.s)); };
    const double krok = 25 / k.s;
    for (double x = x1 + krok; x < x2 - krok; x += krok)
        if (!c(x, y1) || !c(x, y2 - 1)) return false;
    for (double y = y1 + krok; y < y2 - krok; y += krok)
        if (!c(x1, y) || !c(x2 - 1, y)) return false;
    return true;
}

// Card r, c (from 1) of the page, in the printer's pixels.
struct Karta {
    double x1, y1, x2, y2;
};
Karta karta(const nota::UkladWizytowki& u, int r, int c) {
    const double x0 = (c - 1) * u.W, y0 = (r - 1) * u.Hc;
    return {double(int(x0)), double(int(y0)), double(int(x0 + u.W)), double(int(y0 + u.Hc))};
}
bool ramka(const QImage& img, const Skala& k, const Karta& c) { return ramka(img, k, c.x1, c.y1, c.x2, c.y2); }

TEST_F(DrukCups, OneCardThroughTheQueue) {
    const QString pdf = drukuj(false);
    ASSERT_FALSE(pdf.isEmpty());

    const QString t = tekst(pdf);
    EXPECT_TRUE(t.contains("Jan Kowalski")) << t.toStdString();
    EXPECT_FALSE(t.contains("Kowalski Jan")) << t.toStdString();
    EXPECT_TRUE(t.contains("Tel. 22 111 22 33")) << t.toStdString();
    EXPECT_TRUE(t.contains("E-mail: jan@example.pl")) << t.toStdString();
    // The job's name, and one page.
    const QString info = pdfinfo(pdf);
    EXPECT_TRUE(info.contains("Kestrova - Kowalski Jan")) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();

    const nota::UkladWizytowki u = nota::Uklad(drukarka->LogPixelsX(), drukarka->LogPixelsY());
    Skala k;
    const QImage img = strona(pdf, &k);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(ramka(img, k, karta(u, 1, 1))) << "printable area at " << k.o.x() << "," << k.o.y();
    // No second card beside it or under it.
    EXPECT_FALSE(ramka(img, k, karta(u, 1, 2)));
    EXPECT_FALSE(ramka(img, k, karta(u, 2, 1)));
    // Nothing right of the frame, nothing under it.
    const int prawa = qRound(k.o.x() + u.W * k.s), dol = qRound(k.o.y() + u.Hc * k.s);
    for (int y = 20; y < dol - 20; y += 10) EXPECT_FALSE(ciemny(img, prawa + 8, y)) << y;
    for (int x = 20; x < prawa - 20; x += 10) EXPECT_FALSE(ciemny(img, x, dol + 8)) << x;
}

// A queue whose paper is too small is refused, for one card and for ten,
// whether it is the system's default printer or the one chosen.
TEST_F(DrukCups, PaperTooSmallOnTheQueueIsRefused) {
    struct Przywroc {
        ~Przywroc() { cups->SetDefault(PrivateCups::kQueue); }
    } przywroc;
    ASSERT_EQ(cups->SetDefault(kA5.nazwa), "");
    for (const char* kolejka : {static_cast<const char*>(nullptr), kA5.nazwa})
        for (bool dziesiec : {false, true}) {
            SCOPED_TRACE(testing::Message() << (kolejka ? "chosen" : "default") << (dziesiec ? ", ten" : ", one"));
            fake().boxes.clear();
            fake().beeps.clear();
            przygotuj(kolejka);
            ASSERT_NE(Form_Notatniczek, nullptr);
            EXPECT_EQ(drukarka->PrinterName(), kA5.nazwa);
            // A5 printable: 148 x 210 mm.
            EXPECT_EQ(drukarka->HorzSize(), 148);
            EXPECT_EQ(drukarka->VertSize(), 210);
            Form_Notatniczek->druk_10->setChecked(dziesiec);
            const QStringList before = cups->Pdfs();
            Form_Notatniczek->druk1Click();
            ASSERT_EQ(fake().boxes.size(), 1u);
            EXPECT_EQ(fake().boxes[0].text, "Drukarka ma ustawiony za mały format papieru!");
            EXPECT_EQ(fake().boxes[0].caption, "Błąd!");
            EXPECT_EQ(fake().boxes[0].flags, 48u);
            EXPECT_EQ(fake().beeps.size(), 1u);
            EXPECT_EQ(cups->PendingJobs(), "");
            EXPECT_EQ(cups->Pdfs(), before);
        }
}

// The grid starts at the printable area's corner: the PPD's hardware
// margins and nothing more.
TEST_F(DrukCups, CardsStartAtThePrintableAreasCorner) {
    const QString pdf = drukuj(false, kMarginesy.nazwa);
    ASSERT_FALSE(pdf.isEmpty());
    // A4 less the margins: 210 - 30 pt, 297 - 36 pt.
    EXPECT_EQ(drukarka->HorzSize(), 199);
    EXPECT_EQ(drukarka->VertSize(), 284);
    const nota::UkladWizytowki u = nota::Uklad(drukarka->LogPixelsX(), drukarka->LogPixelsY());
    Skala k;
    const QImage img = strona(pdf, &k, kMarginesy);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(ramka(img, k, karta(u, 1, 1))) << "printable area at " << k.o.x() << "," << k.o.y();
    // The frame's top left corner itself.
    EXPECT_TRUE(ciemny(img, qRound(k.o.x()), qRound(k.o.y())));
    EXPECT_FALSE(ciemny(img, qRound(k.o.x()) - 6, qRound(k.o.y()) + 40));
    EXPECT_FALSE(ciemny(img, qRound(k.o.x()) + 40, qRound(k.o.y()) - 6));
}

// The canvas has the queue's own resolution, so the insets are pixels of
// that printer: 10 pixels at 300 dpi between the frame and the left column.
TEST_F(DrukCups, PrintsAtTheQueuesResolution) {
    for (const Kolejka* q : {&kPdf, &kMarginesy}) {
        SCOPED_TRACE(q->nazwa);
        const QString pdf = drukuj(false, q->nazwa);
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(drukarka->LogPixelsX(), q->dpi);
        EXPECT_EQ(drukarka->LogPixelsY(), q->dpi);
        if (q->dpi != 300) continue;
        const nota::UkladWizytowki u = nota::Uklad(300, 300);
        Skala k;
        const QImage img = strona(pdf, &k, *q);
        ASSERT_FALSE(img.isNull());
        // The leftmost ink of the left column's lines, right of the frame.
        int lewy = 1000;
        for (int y = int(u.Hc / 2); y < int(u.Hc) - 3; ++y)
            for (int x = 3; x < 100 && x < lewy; ++x)
                if (qGray(img.pixel(x, y)) < 128) lewy = x;
        EXPECT_GE(lewy, 9);
        EXPECT_LE(lewy, 14);
    }
}

TEST_F(DrukCups, SetupDialogOnThePrinterThatPrints) {
    drukarka = std::make_unique<plat::QtPrinter>();
    drukarka->SetPrinterName(PrivateCups::kQueue);
    fake().printer = drukarka.get();
    main = std::make_unique<TForm_Main>();
    main->KontaktyClick();
    ASSERT_NE(Form_Notatniczek, nullptr);
    QString tytul, wybrana, anuluj, ok;
    bool widziana = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        widziana = true;
        tytul = dlg->windowTitle();
        for (auto* c : dlg->findChildren<QComboBox*>())
            if (c->findText(PrivateCups::kQueue) >= 0) wybrana = c->currentText();
        if (auto* box = dlg->findChild<QDialogButtonBox*>()) {
            if (auto* b = box->button(QDialogButtonBox::Cancel)) anuluj = b->text();
            if (auto* b = box->button(QDialogButtonBox::Ok)) ok = b->text();
        }
        dlg->accept();
    });
    Form_Notatniczek->druk_Ustawienia->trigger();
    ASSERT_TRUE(widziana);
    EXPECT_EQ(tytul, "Ustawienia wydruku");
    EXPECT_EQ(wybrana, PrivateCups::kQueue);
    EXPECT_EQ(anuluj, "Anuluj");
    EXPECT_EQ(ok, "OK");
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(drukarka->PrinterName(), PrivateCups::kQueue);
}

// What the set-up dialog chooses stands: the paper from its properties,
// another queue with that queue's resolution.
TEST_F(DrukCups, SetupDialogChoiceOverTheQueuesDefaults) {
    przygotuj(kA5.nazwa);
    ASSERT_NE(Form_Notatniczek, nullptr);
    ASSERT_EQ(drukarka->HorzSize(), 148);
    // The dialog, and in it what the user does; false when it was not there.
    const auto wDialogu = [&](const std::function<void(QPrintDialog*)>& wybierz) {
        bool widziany = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            widziany = true;
            wybierz(dlg);
            dlg->accept();
        });
        Form_Notatniczek->druk_Ustawienia->trigger();
        return widziany;
    };
    ASSERT_TRUE(wDialogu([](QPrintDialog* dlg) {
        // The paper is on the printer's properties page.
        QTimer::singleShot(0, [] {
            QWidget* wlasciwosci = QApplication::activeModalWidget();
            if (auto* c = wlasciwosci->findChild<QComboBox*>("pageSizeCombo")) c->setCurrentIndex(c->findText("A4"));
            if (auto* box = wlasciwosci->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Ok)->click();
        });
        if (auto* b = dlg->findChild<QPushButton*>("properties")) b->click();
    }));
    EXPECT_EQ(drukarka->PrinterName(), kA5.nazwa);
    EXPECT_EQ(drukarka->HorzSize(), 210);
    const QStringList before = cups->Pdfs();
    Form_Notatniczek->druk1Click();
    EXPECT_TRUE(fake().boxes.empty());
    const QString pdf = cups->WaitForPdf(before);
    ASSERT_FALSE(pdf.isEmpty()) << cups->LogTail().toStdString();
    EXPECT_TRUE(pdfinfo(pdf).contains(QRegularExpression("Page size:\\s+595[.0-9]* x 84[12]")))
        << pdfinfo(pdf).toStdString();
    EXPECT_EQ(drukarka->HorzSize(), 210);

    ASSERT_TRUE(wDialogu([](QPrintDialog* dlg) {
        if (auto* c = dlg->findChild<QComboBox*>("printers")) c->setCurrentIndex(c->findText(kMarginesy.nazwa));
    }));
    EXPECT_EQ(drukarka->PrinterName(), kMarginesy.nazwa);
    EXPECT_EQ(drukarka->LogPixelsX(), 600);
}

TEST_F(DrukCups, TenCardsThroughTheQueue) {
    const QString pdf = drukuj(true);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(tekst(pdf).count("E-mail: jan@example.pl"), 10);
    const nota::UkladWizytowki u = nota::Uklad(drukarka->LogPixelsX(), drukarka->LogPixelsY());
    Skala k;
    const QImage img = strona(pdf, &k);
    ASSERT_FALSE(img.isNull());
    int ramki = 0;
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 2; ++c) {
            const bool jest = ramka(img, k, karta(u, r, c));
            EXPECT_TRUE(jest) << "card " << r << ", " << c;
            ramki += jest;
        }
    EXPECT_EQ(ramki, 10);
    EXPECT_FALSE(ramka(img, k, karta(u, 6, 1)));
}

// On a driverless printer whose margins are no whole number of points
// every frame prints whole: the card's corner is the first whole pixel
// inside the printable area (5 mm at 300 dpi is 59.06 pixels: pixel 60).
TEST_F(DrukCups, DriverlessFramesWholeInsideTheMargins) {
    ASSERT_TRUE(ippError->isEmpty()) << "no driverless printer: " << ippError->toStdString();
    for (bool dziesiec : {false, true}) {
        SCOPED_TRACE(dziesiec ? "ten cards" : "one card");
        const QString plik = drukujBezsterownikowo(dziesiec, kIpp5mm.nazwa);
        ASSERT_FALSE(plik.isEmpty());
        const Raster r = raster(plik);
        ASSERT_TRUE(r.blad.isEmpty()) << r.blad.toStdString();
        EXPECT_EQ(r.dpiX, 300);
        EXPECT_EQ(r.dpiY, 300);
        EXPECT_EQ(drukarka->LogPixelsX(), 300);
        const nota::UkladWizytowki u = nota::Uklad(300, 300);
        Skala k;
        k.o = QPointF(60, 60);
        for (int w = 1; w <= 5; ++w)
            for (int c = 1; c <= 2; ++c) {
                const bool jest = dziesiec || (w == 1 && c == 1);
                EXPECT_EQ(ramka(r.obraz, k, karta(u, w, c)), jest) << "card " << w << ", " << c;
            }
        // The left edge on the very pixel: neither outside nor further in.
        int lewy = -1;
        for (int x = 0; x < 100 && lewy < 0; ++x)
            if (qGray(r.obraz.pixel(x, int(u.Hc) / 2)) < 128) lewy = x;
        EXPECT_EQ(lewy, 60);
    }
}

// Another queue chosen in the set-up dialog prints on its own default
// paper, at its resolution, unless another paper is chosen there: what the
// dialog shows is what is printed.
TEST_F(DrukCups, SetupDialogAnotherQueuePrintsOnItsPaper) {
    ASSERT_TRUE(ippError->isEmpty()) << "no driverless printer: " << ippError->toStdString();
    struct Przywroc {
        ~Przywroc() { cups->SetDefault(PrivateCups::kQueue); }
    } przywroc;
    ASSERT_EQ(cups->SetDefault(kIppLetter.nazwa), "");
    struct Wiersz {
        const char* nazwa;
        bool wlasciwosci;   // the properties opened, and OK there
        const char* wybor;  // a paper chosen there
        const char* papier; // the paper the job gets
        int w, h;           // its raster at 300 dpi
    };
    const Wiersz wiersze[] = {
        {"queue only", false, nullptr, "A4", 2480, 3508},
        {"properties opened", true, nullptr, "A4", 2480, 3508},
        {"Letter chosen there", true, "Letter", "Letter", 2550, 3300},
    };
    for (const Wiersz& w : wiersze) {
        SCOPED_TRACE(w.nazwa);
        TearDown();
        przygotuj(nullptr);
        ASSERT_NE(Form_Notatniczek, nullptr);
        ASSERT_EQ(drukarka->PrinterName(), kIppLetter.nazwa);
        EXPECT_EQ(drukarka->LogPixelsX(), 600);
        QString pokazany;
        bool widziany = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            widziany = true;
            if (auto* c = dlg->findChild<QComboBox*>("printers")) c->setCurrentIndex(c->findText(kIpp5mm.nazwa));
            if (w.wlasciwosci) {
                QTimer::singleShot(0, [&] {
                    QWidget* wl = QApplication::activeModalWidget();
                    if (auto* c = wl->findChild<QComboBox*>("pageSizeCombo")) {
                        if (w.wybor)
                            for (int i = 0; i < c->count(); ++i)
                                if (c->itemText(i).startsWith(QLatin1String(w.wybor))) c->setCurrentIndex(i);
                        pokazany = c->currentText();
                    }
                    if (auto* box = wl->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Ok)->click();
                });
                if (auto* b = dlg->findChild<QPushButton*>("properties")) b->click();
            }
            dlg->accept();
        });
        Form_Notatniczek->druk_Ustawienia->trigger();
        ASSERT_TRUE(widziany);
        if (w.wlasciwosci) {
            EXPECT_TRUE(pokazany.startsWith(QLatin1String(w.papier))) << pokazany.toStdString();
        }
        EXPECT_EQ(drukarka->PrinterName(), kIpp5mm.nazwa);
        EXPECT_EQ(drukarka->LogPixelsX(), 300);

        const QString plik = drukujBezsterownikowo(false, nullptr);
        ASSERT_FALSE(plik.isEmpty());
        const QString papier = papierZadania(kIpp5mm.nazwa);
        EXPECT_TRUE(papier.contains(QLatin1String(w.papier), Qt::CaseInsensitive)) << papier.toStdString();
        const Raster r = raster(plik);
        ASSERT_TRUE(r.blad.isEmpty()) << r.blad.toStdString();
        EXPECT_EQ(r.dpiX, 300);
        EXPECT_NEAR(r.obraz.width(), w.w, 1);
        EXPECT_NEAR(r.obraz.height(), w.h, 1);
    }
}

// Every text of the set-up dialog is Polish, also where Qt's translation
// has none: the page range of its options, the properties' tabs.
TEST_F(DrukCups, SetupDialogTextsArePolish) {
    ASSERT_TRUE(ippError->isEmpty()) << "no driverless printer: " << ippError->toStdString();
    for (const char* kolejka : {PrivateCups::kQueue, kIpp5mm.nazwa}) {
        SCOPED_TRACE(kolejka);
        przygotuj(kolejka);
        ASSERT_NE(Form_Notatniczek, nullptr);
        QString strony;
        QStringList zakladki;
        bool widziany = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            widziany = true;
            // The options shown, as the user's "Opcje >>" does.
            if (auto* box = dlg->findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QDialogButtonBox::ResetRole) b->click();
            if (auto* b = dlg->findChild<QRadioButton*>("pagesRadioButton"); b && b->isVisibleTo(dlg))
                strony = b->text();
            QTimer::singleShot(0, [&] {
                QWidget* wl = QApplication::activeModalWidget();
                if (auto* t = wl->findChild<QTabWidget*>("tabs"))
                    for (int i = 0; i < t->count(); ++i) zakladki << t->tabText(i);
                if (auto* box = wl->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Cancel)->click();
            });
            if (auto* b = dlg->findChild<QPushButton*>("properties")) b->click();
            dlg->reject();
        });
        Form_Notatniczek->druk_Ustawienia->trigger();
        ASSERT_TRUE(widziany);
        EXPECT_EQ(strony, "Strony");
        ASSERT_FALSE(zakladki.isEmpty());
        for (const QString& z : zakladki)
            EXPECT_TRUE(z == "Strona" || z == "Opcje zadania" || z == "Zaawansowane") << z.toStdString();
    }
}

} // namespace
