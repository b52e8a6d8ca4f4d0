// Business cards on a real print system: a CUPS scheduler of the test's
// own with a PDF printer; the card goes through Qt's print support to the
// queue, and the PDF that comes out is read back with poppler's tools.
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
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using testing_support::fake;
using testing_support::PrivateCups;
using testing_support::TempDir;

namespace {

struct Skala {
    double s = 1; // rendered pixels per printer pixel
    QPointF o;    // the printable area's corner on the rendered page
};

class DrukCups : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plat::InitQtApplication(*qApp);
        cupsDir = new TempDir;
        cups = new PrivateCups(cupsDir->path());
        *startError = cups->Start();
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

    // Prints through the production printer object, the queue chosen by
    // its name; the PDF that comes out.
    QString drukuj(bool dziesiec) {
        EXPECT_TRUE(QPrinterInfo::availablePrinterNames().contains(PrivateCups::kQueue))
            << QPrinterInfo::availablePrinterNames().join(", ").toStdString();
        drukarka = std::make_unique<plat::QtPrinter>();
        drukarka->SetPrinterName(PrivateCups::kQueue);
        EXPECT_EQ(drukarka->PrinterName(), PrivateCups::kQueue);
        fake().printer = drukarka.get();
        if (!main) main = std::make_unique<TForm_Main>();
        main->KontaktyClick();
        EXPECT_NE(Form_Notatniczek, nullptr);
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
    // printer's pixels to it and the printable area's corner on it.
    QImage strona(const QString& pdf, Skala* skala) {
        const int dpi = drukarka->LogPixelsX();
        QPrinter p(QPrinter::HighResolution);
        p.setPrinterName(PrivateCups::kQueue);
        skala->s = 300.0 / dpi;
        skala->o = p.pageLayout().paintRectPixels(300).topLeft();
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

    static TempDir* cupsDir;
    static PrivateCups* cups;
    static QString* startError;
};
TempDir* DrukCups::cupsDir = nullptr;
PrivateCups* DrukCups::cups = nullptr;
QString* DrukCups::startError = new QString;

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

} // namespace
