// The contacts window's date, clock and today's name days.
#include "unit_nota.h"

#include "application.h"
#include "datetime.h"
#include "fitcaption.h"
#include "nota_imieniny.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <cmath>

namespace {
// At four ticks a second, a change of second shows within a quarter of a second.
constexpr int kTakt = 250; // ms
}

void TForm_Notatniczek::polaczZegar() {
    // The name-day table is loaded once, before the first tick can use it.
    SH_Imieniny = nota::TabelaImienin();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTakt);
    connect(Timer1, &QTimer::timeout, this, plat::Handler([this] { Timer1Timer(); }));
    Timer1->start();

    // Room for the widest time the clock shows: each digit the widest one.
    const QFontMetrics fm(Label_Godzina->font());
    // Finds the widest digit; on a tie the lower digit is kept.
    QChar cyfra = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(cyfra)) cyfra = QLatin1Char(c);
    // 23 * 3600 + 59 * 60 + 58 = 86398 seconds, as a fraction of a day, gives a full two-digit
    // time string. Every digit in it is then swapped for the widest one.
    QString najszerszy = plat::TimeToStr((23 * 3600 + 59 * 60 + 58) / 86400.0);
    for (QChar& c : najszerszy)
        if (c.isDigit()) c = cyfra;
    plat::FitCaptionFor(Label_Godzina, najszerszy, GroupBox1->width() - 2);
}

void TForm_Notatniczek::Imieniny() {
    const plat::TDateTime dzis = plat::Date();
    // A day without a row keeps the names shown.
    if (const auto imiona = nota::ImionaDnia(SH_Imieniny, nota::KluczImienin(dzis)))
        plat::FitWrappedText(Label_wypisz2, plat::fromCp1250(*imiona), Panel2->contentsRect().bottom() + 1);
    // DzienTygodnia's result is shifted by one to match the numbering LongDayName takes.
    Label1->setText(QStringLiteral("Dziś jest ") + plat::LongDayName(nota::DzienTygodnia(dzis) + 1));
    Label3->setText(QString::number(nota::DzienRoku(dzis)) + QStringLiteral(" dzień roku"));
}

void TForm_Notatniczek::Timer1Timer() {
    const plat::TDateTime teraz = plat::Now();
    Label_Godzina->setText(plat::TimeToStr(teraz));
    const QString dzis = plat::FormatDate(QStringLiteral("dd.MM.yyyy"), std::floor(teraz));
    // The name days are refreshed only when the date text changes: on a tick that finds the label
    // different, and after that once each midnight.
    if (Label_Data->text() != dzis) {
        Label_Data->setText(dzis);
        Imieniny();
    }
}
