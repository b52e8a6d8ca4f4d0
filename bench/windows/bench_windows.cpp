// The tool windows opened from the tray and closed again, each some hundreds
// of times, on a program folder with 300 contacts: the resident memory's
// growth per opening after a warm-up of 50 openings, the growth of the heap
// in use (what is held, without the allocator's own settling), and how much
// of the resident memory emptying Qt's process-wide pixmap cache gives back
// at the end. A window that leaves nothing behind shows 0 in all three.
//
// bench_windows [contacts openings] [other openings]   (default 1000 300)
#include "contacts/dane_kontaktow.h"
#include "contacts/porownanie_pl.h"
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"
#include "appointments/unit_bio.h"
#include "appointments/unit_kalk.h"
#include "appointments/unit_terminy.h"
#include "shell/unit_inform.h"
#include "shell/unit_main.h"

#include "files.h"
#include "benchmemory.h"
#include "benchseam.h"
#include "seam.h"

#include <QApplication>
#include <QFile>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a steady program holds: no posted deletions pending, freed memory
// handed back.
long settledRssKb() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    malloc_trim(0);
    return rssKb();
}

plat::Bytes kontakty(int n) {
    const char* sylaby[] = {"ko", "wal", "ski", "now", "ak", "ma", "ja", "ek", "ro", "sz", "bro", "wie", "pio", "ga"};
    std::mt19937 rng(42);
    std::vector<plat::Bytes> lines;
    for (int i = 0; i < n; ++i) {
        std::string s;
        for (int k = 0; k < 3; ++k) s += sylaby[rng() % std::size(sylaby)];
        s[0] = char(s[0] - 'a' + 'A');
        RekordKontaktu r;
        r.pola[nota::ID] = std::to_string(10000 + i);
        r.pola[nota::Nazwa] = s + " " + sylaby[rng() % std::size(sylaby)] + sylaby[rng() % std::size(sylaby)];
        r.pola[nota::TelDom] = "22 " + std::to_string(1000000 + rng() % 9000000);
        r.pola[nota::Email] = "kontakt" + std::to_string(i) + "@example.com";
        r.pola[nota::DomUlica] = "ul. Piotrkowska " + std::to_string(1 + rng() % 300);
        r.pola[nota::DomKod] = "90-" + std::to_string(100 + rng() % 900);
        r.pola[nota::Urodziny] = "15.12.1974";
        lines.push_back(r.Linia());
    }
    int b = -1;
    nota::Sortowanie(lines, b);
    return plat::LineList::Join(lines);
}

void zapisz(const QString& path, const plat::Bytes& data) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data.data(), static_cast<qint64>(data.size()));
}

// One window in a process of its own, so that no window's figures depend on
// what an earlier one left in the pixmap cache or the heap.
void zmierz(const char* nazwa, int okno, int razy, int argc, char** argv, const QString& folder) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid != 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        return;
    }
    QApplication app(argc, argv);
    BenchSeam seam;
    seam.folder = folder;
    seam.now = 45422.5;
    plat::setSeam(&seam);
    constexpr int kRozgrzewka = 50;
    {
        TForm_Main main;
        auto raz = [&] {
            QWidget* w = nullptr;
            switch (okno) {
            case 0: main.KontaktyClick(), w = Form_Notatniczek; break;
            case 1: main.TerminyClick(), w = Form_Terminy; break;
            case 2: main.BiorytmyClick(), w = Form_Biorytmy; break;
            case 3: main.KalkulacjeClick(), w = Form_Kalk; break;
            default: main.InformacjeClick(), w = Form_Inform; break;
            }
            QCoreApplication::processEvents(); // shown and painted
            if (w) {
                w->repaint();
                w->close(); // as Esc or the close button does
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        for (int i = 0; i < kRozgrzewka; ++i) raz();
        const long przed = settledRssKb();
        const double heapPrzed = heapInUseKb();
        for (int i = 0; i < razy; ++i) raz();
        const long po = settledRssKb();
        const double heapPo = heapInUseKb();
        QPixmapCache::clear();
        const long oproznione = settledRssKb();
        std::printf("%-14s %8d %14.2f %17.3f %18ld\n", nazwa, razy, double(po - przed) / razy,
                    (heapPo - heapPrzed) / razy, po - oproznione);
    }
    plat::setSeam(nullptr);
    std::fflush(stdout);
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes at every raise would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir tmp(QStringLiteral("/var/tmp/bench_windows.XXXXXX"));
    const QString folder = tmp.path() + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("registry"));
    QDir().mkpath(folder + QStringLiteral("config"));
    qputenv("REGISTRY_STORE_DIR", QFile::encodeName(folder + QStringLiteral("registry")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("config")));
    zapisz(folder + QStringLiteral("Kestrova.data"), kontakty(300));
    zapisz(folder + QStringLiteral("Kestrova.ini"),
           "[Terminy]\r\nAUTOTERMINY=0\r\n[Biorytmy]\r\nUrodziny=15.12.1974\r\n");
    const int razyKontakty = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int razyInne = argc > 2 ? std::atoi(argv[2]) : 300;

    std::printf("Each window opened from the tray and closed, in a process of its own (offscreen, 300 contacts);\n"
                "growth per opening after 50 warm-up openings.\n\n");
    std::printf("%-14s %8s %14s %17s %18s\n", "window", "openings", "RSS kB/opening", "heap kB/opening",
                "freed by clear kB");
    const char* nazwy[] = {"contacts", "appointments", "biorhythms", "calculations", "information"};
    for (int k = 0; k < 5; ++k) zmierz(nazwy[k], k, k == 0 ? razyKontakty : razyInne, argc, argv, folder);
    return 0;
}
