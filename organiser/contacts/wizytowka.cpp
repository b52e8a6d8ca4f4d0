/*
 * Draws a business card onto any painter at the painter's own resolution. Uklad turns the device's
 * pixels per inch into whole pixels per centimetre and the card's size in pixels. RysujWizytowke
 * then draws one card inside a frame: the company block at the top, the centred name and title,
 * and up to six text slots counted upward from the bottom edge, in a home column on the left and a
 * work column on the right. RysujWizytowki repeats that card across the page from the origin.
 * Every text is trimmed before it is measured or drawn.
 */
#include "wizytowka.h"

#include "shell/unit_shared.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace nota {
namespace {

QString przytnij(const QString& s) {
    // Both ends drop every character with a code of 32 or less, so "  ab \t" becomes "ab" and a
    // string of blanks becomes empty.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

// Positions are reals until drawn, then cut toward zero.
int piksel(double v) { return static_cast<int>(v); }

// The names are those of the original fonts; the application maps them to
// the installed metric-compatible ones.
void ustawCzcionke(QPainter& c, const char* family, int points, bool bold = false, bool italic = false,
                   bool underline = false) {
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    c.setFont(f);
}

int wysokosc(const QPainter& c) { return c.fontMetrics().height(); }
int szerokosc(const QPainter& c, const QString& s) { return c.fontMetrics().horizontalAdvance(s); }

// The text with its top left corner at (x, y).
void napisz(QPainter& c, double x, double y, const QString& s) {
    if (s.isEmpty()) return;
    // drawText places text by its baseline, so the ascent is added to put the top of the text at
    // y; an empty text draws nothing.
    c.drawText(QPoint(piksel(x), piksel(y) + c.fontMetrics().ascent()), s);
}

// Bottom line slot k (1 the lowest): its top from the card's bottom edge.
void wSlocie(QPainter& c, double x, double y0, const UkladWizytowki& u, int k, const QString& s) {
    // The slot height is the height of the current font. With Hc 590 and a 12 px font, slot 1 has
    // its top at y0 + 573, which ends 5 px above the bottom edge; slot 6 is five lines higher.
    napisz(c, x, y0 + u.Hc - 5 - k * wysokosc(c), s);
}

QString kodIMiasto(const QString& kod, const QString& miasto) {
    const QString k = przytnij(kod);
    // For " 00-950 " and "Warszawa" this gives "00-950 Warszawa"; an empty code gives the city
    // alone, with no leading space.
    return (k.isEmpty() ? QString() : k + QLatin1Char(' ')) + przytnij(miasto);
}

} // namespace

UkladWizytowki Uklad(int pixelsPerInchX, int pixelsPerInchY) {
    UkladWizytowki u;
    // The result is truncated: at 300 dpi, 300 / 2.54 = 118.1 gives cx 118, W 9.6 * 118 = 1132.8
    // and Hc 590.
    u.cx = static_cast<int>(pixelsPerInchX / 2.54);
    u.cy = static_cast<int>(pixelsPerInchY / 2.54);
    u.W = 9.6 * u.cx;
    u.Hc = 5.0 * u.cy;
    return u;
}

void RysujWizytowke(QPainter& c, const Wizytowka& k, const OpcjeWizytowki& o, const UkladWizytowki& u, double x0,
                    double y0) {
    c.save();
    c.setRenderHint(QPainter::Antialiasing, false);
    c.setBrush(Qt::NoBrush);
    QPen pen(Qt::black, 1, Qt::SolidLine);
    pen.setCosmetic(false);
    c.setPen(pen);

    // The frame covers the pixels from the first corner up to, not
    // including, the second, as the rule's end point is left out too.
    const int x1 = piksel(x0), y1 = piksel(y0), x2 = piksel(x0 + u.W), y2 = piksel(y0 + u.Hc);
    // A 1 px pen draws a QRect one pixel wider and taller than its size, so subtracting 1 keeps
    // the frame within x1..x2-1. A neighbouring card's frame then starts at x2 without overlapping
    // this one.
    c.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));

    if (o.Sluzbowe) {
        ustawCzcionke(c, "Times New Roman CE", 10, true);
        napisz(c, x0 + 10, y0 + 5, przytnij(k.Firma));
        const int t1 = wysokosc(c);
        const int ly = piksel(y0 + 5 + t1);
        // The rule under the company name ends one pixel short, matching the frame's excluded
        // edge, and the department text starts 1 px below it.
        c.drawLine(QPoint(piksel(x0 + 10), ly), QPoint(piksel(x0 + u.W - 10) - 1, ly));
        ustawCzcionke(c, "Arial CE", 7);
        napisz(c, x0 + 10, y0 + 5 + t1 + 1, przytnij(k.Dep));
    }

    ustawCzcionke(c, "Times New Roman CE", 18, true, true);
    const QString nazwa = PrzestawSlowa(k.Nazwa);
    {
        const int tw = szerokosc(c, nazwa), th = wysokosc(c);
        // The name is centred horizontally, and its vertical centre is raised by 25 px. With Hc
        // 590 and a 40 px line, its top is at 275 - 25 = 250.
        napisz(c, x0 + (u.W - tw) / 2, y0 + (u.Hc - th) / 2 - 5 - 20, nazwa);
    }

    if (o.Sluzbowe) {
        ustawCzcionke(c, "Arial CE", 8);
        const QString tytul = przytnij(k.Tytul);
        const int tw = szerokosc(c, tytul), th = wysokosc(c);
        // The title is centred horizontally. Its top is the card's middle, less half its own
        // height, plus one line, less 18 px, which puts it below the raised name.
        napisz(c, x0 + (u.W - tw) / 2, y0 + (u.Hc - th) / 2 + th - 20 + 2, tytul);
    }

    ustawCzcionke(c, "Arial CE", 7);
    double x = x0 + 10;
    // Each slot is fixed, so a missing e-mail or mobile number leaves that line blank rather than
    // moving the others down.
    if (o.Email && !przytnij(k.Email).isEmpty())
        wSlocie(c, x, y0, u, 1, QStringLiteral("E-mail: ") + przytnij(k.Email));
    if (o.Komorka && !przytnij(k.TelKom).isEmpty())
        wSlocie(c, x, y0, u, 2, QStringLiteral("Tel. komórkowy: ") + przytnij(k.TelKom));
    if (o.Osobiste) {
        if (!przytnij(k.TelDom).isEmpty()) wSlocie(c, x, y0, u, 3, QStringLiteral("Tel. ") + przytnij(k.TelDom));
        // The address slots are always passed on; napisz skips them when they are empty.
        wSlocie(c, x, y0, u, 4, kodIMiasto(k.DomKod, k.DomMiasto));
        wSlocie(c, x, y0, u, 5, przytnij(k.DomUlica));
        if (o.Sluzbowe) {
            ustawCzcionke(c, "Arial CE", 7, false, false, true);
            // The "Dom:" and "Praca:" headings appear only when both columns are shown.
            wSlocie(c, x, y0, u, 6, QStringLiteral("Dom:"));
        }
    }

    if (o.Sluzbowe) {
        // The work column starts 30 px to the right of the card's middle.
        x = x0 + u.W / 2 + 20 + 10;
        ustawCzcionke(c, "Arial CE", 7);
        wSlocie(c, x, y0, u, 1, przytnij(k.PracaURL));
        if (!przytnij(k.Faks).isEmpty()) wSlocie(c, x, y0, u, 2, QStringLiteral("Fax ") + przytnij(k.Faks));
        if (!przytnij(k.TelSlu).isEmpty()) {
            QString tel = QStringLiteral("Tel. ") + przytnij(k.TelSlu);
            if (!przytnij(k.TelWew).isEmpty()) tel += QStringLiteral(" w. ") + przytnij(k.TelWew);
            wSlocie(c, x, y0, u, 3, tel);
        }
        wSlocie(c, x, y0, u, 4, kodIMiasto(k.PracaKod, k.PracaMiasto));
        wSlocie(c, x, y0, u, 5, przytnij(k.PracaUlica));
        if (o.Osobiste) {
            ustawCzcionke(c, "Arial CE", 7, false, false, true);
            wSlocie(c, x, y0, u, 6, QStringLiteral("Praca:"));
        }
    }
    // Restoring the state saved at the start gives the caller back its pen, brush, font and render
    // hint.
    c.restore();
}

void RysujWizytowki(QPainter& c, const Wizytowka& k, const OpcjeWizytowki& o, const UkladWizytowki& u) {
    // With ten copies the card at row 3, column 2 starts at (W, 2 * Hc). A fractional W such as
    // 1132.8 is truncated to 1132 only when it is drawn.
    const int wiersze = o.DziesiecKopii ? 5 : 1, kolumny = o.DziesiecKopii ? 2 : 1;
    for (int r = 1; r <= wiersze; ++r)
        for (int col = 1; col <= kolumny; ++col) RysujWizytowke(c, k, o, u, (col - 1) * u.W, (r - 1) * u.Hc);
}

} // namespace nota
