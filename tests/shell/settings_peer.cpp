// Another process for the tests: the organiser's main window in the given
// program folder writes its settings over and over, each time with the
// next generation number in every key, until it is killed.
#include "fakeseam.h"
#include "shell/unit_main.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::FakeSeam& seam = testing_support::fake();
    seam.programFolder = QString::fromLocal8Bit(argv[1]);
    seam.programFile = seam.programFolder + QStringLiteral("Kestrova");
    plat::setSeam(&seam);
    TForm_Main main;
    for (int g = 1;; ++g) {
        main.OstatniaPozycja = g;
        main.KategoriaKalk = g;
        for (int k = 1; k <= 8; ++k) {
            main.SzybkieNazwy[k] = QStringLiteral("n%1").arg(g);
            main.SzybkieTelefony[k] = QStringLiteral("t%1").arg(g);
        }
        main.INIZapisz(TForm_Main::PlikUstawien());
        // Ready once a first generation is on the disk.
        if (g == 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
