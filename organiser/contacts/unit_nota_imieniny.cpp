// The contacts window's date, clock and today's name days.
#include "unit_nota.h"

#include "application.h"
#include "datetime.h"
#include "nota_imieniny.h"

#include <QLabel>
#include <QTimer>
#include <cmath>

namespace {
constexpr int kTakt = 250; // ms
}

void TForm_Notatniczek::polaczZegar() {
    SH_Imieniny = nota::TabelaImienin();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTakt);
    connect(Timer1, &QTimer::timeout, this, plat::Handler([this] { Timer1Timer(); }));
    Timer1->start();
}

void TForm_Notatniczek::Imieniny() {
    const plat::TDateTime dzis = plat::Date();
    // A day without a row keeps the names shown.
    if (const auto imiona = nota::ImionaDnia(SH_Imieniny, nota::KluczImienin(dzis)))
        Label_wypisz2->setText(plat::fromCp1250(*imiona));
    Label1->setText(QStringLiteral("Dziś jest ") + plat::LongDayName(nota::DzienTygodnia(dzis) + 1));
    Label3->setText(QString::number(nota::DzienRoku(dzis)) + QStringLiteral(" dzień roku"));
}

void TForm_Notatniczek::Timer1Timer() {
    const plat::TDateTime teraz = plat::Now();
    Label_Godzina->setText(plat::TimeToStr(teraz));
    const QString dzis = plat::FormatDate(QStringLiteral("dd.MM.yyyy"), std::floor(teraz));
    if (Label_Data->text() != dzis) {
        Label_Data->setText(dzis);
        Imieniny();
    }
}
