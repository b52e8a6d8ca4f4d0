// Notebooks of 1 000, 10 000 and 100 000 contacts: the time to load the
// data file, to save one contact (replace its line, sort, write the file)
// and to add one, next to the time of just writing the same bytes to a
// file; and the memory the notebook takes beside the file's size.
//
// bench_contacts [folder]   (default: a temporary folder; the disk it is on
// decides the flush times)
#include "contacts/dane_kontaktow.h"
#include "contacts/porownanie_pl.h"
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"

#include "files.h"
#include "benchseam.h"
#include "seam.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Wall time of one call of f in milliseconds, taken from the monotonic steady clock so that a
// change of the system clock cannot skew it.
double ms(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Takes v by value, so the sort leaves the caller's samples in their order. For an even count it
// returns the upper middle; for example, 4 samples give the third smallest. It needs at least one
// sample, and every series here holds 9 or 5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reads a /proc/self/status field such as VmRSS or VmHWM, in kB. The key gets a colon so it
// matches only a whole field name at the start of a line. stol skips the blanks before the number
// and stops at the unit. Returns -1 when the field is absent.
long statusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0) return std::stol(line.substr(k.size()));
    return -1;
}
// Resets the peak resident size so the next phase's peak can be read.
void resetPeak() {
    // Writing 5 to clear_refs asks the kernel to set VmHWM back to the current resident size.
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

// Syllables in UTF-8, several with letters outside ASCII, so every generated name has to pass
// through the CP1250 conversion.
const char* kSylaby[] = {"ko", "wal", "ski", "now", "ak",  "łą",  "ży",  "źre", "bak", "ma",  "ja",  "ćwi", "ek",
                         "ró", "sz",  "dą",  "bro", "wie", "ńcz", "pio", "tr",  "ow",  "zie", "liń", "sk",  "ga"};

// A name of 2 to 4 syllables, a space and 2 more, as CP1250 bytes. For example, rng() % 3 == 1
// gives 3 syllables before the space. The first letter is upper-cased on the QString, because the
// first syllable may begin with a multi-byte letter.
plat::Bytes nazwisko(std::mt19937& rng) {
    std::string s;
    const int n = 2 + int(rng() % 3);
    for (int i = 0; i < n; ++i) s += kSylaby[rng() % std::size(kSylaby)];
    s += " ";
    for (int i = 0; i < 2; ++i) s += kSylaby[rng() % std::size(kSylaby)];
    QString q = QString::fromUtf8(s.c_str());
    q[0] = q[0].toUpper();
    return plat::toCp1250(q);
}

// Seed 42 makes every call with the same n build the same notebook.
std::vector<plat::Bytes> notes(int n) {
    std::mt19937 rng(42);
    std::vector<plat::Bytes> lines;
    lines.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        RekordKontaktu r;
        // 89 000 free-standing identifiers; a larger notebook repeats them.
        r.pola[nota::ID] = std::to_string(10000 + i % 89000);
        r.pola[nota::Nazwa] = nazwisko(rng);
        // 1000000 + rng() % 9000000 always has 7 digits, so each home number is "22 " plus seven
        // digits. The mobile number below gets 8 digits after the 6 in the same way.
        r.pola[nota::TelDom] = std::string("22 ") + std::to_string(1000000 + rng() % 9000000);
        r.pola[nota::TelKom] = std::string("6") + std::to_string(10000000 + rng() % 90000000);
        r.pola[nota::Email] = std::string("kontakt") + std::to_string(i) + "@example.com";
        r.pola[nota::DomMiasto] = plat::toCp1250(QStringLiteral("Łódź"));
        r.pola[nota::DomUlica] = std::string("ul. Piotrkowska ") + std::to_string(1 + rng() % 300);
        r.pola[nota::DomKod] = std::string("90-") + std::to_string(100 + rng() % 900);
        r.pola[nota::Urodziny] = "15.12.1974";
        lines.push_back(r.Linia());
    }
    // Sortowanie takes an index alongside the lines, as the save below passes the shown contact's
    // index; here it gets -1, an index that no line has.
    int b = -1;
    nota::Sortowanie(lines, b); // the notebook keeps its file sorted
    return lines;
}

// The baseline for a save: it truncates and writes the bytes, with no parsing or sorting.
void plainWrite(const QString& path, const plat::Bytes& data, bool sync) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data.data(), static_cast<qint64>(data.size()));
    f.flush();
    // flush first moves QFile's buffer into the kernel; without it, fdatasync could run before
    // those bytes were written.
    if (sync) ::fdatasync(f.handle());
    f.close();
}

// Runs one phase in a child process, so each starts from a small heap and
// its memory growth can be read from the kernel.
void wDziecku(const std::function<void()>& f) {
    // Flushing before the fork keeps unprinted text from being copied into the child's buffer and
    // printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    // The child leaves through _exit, which skips the atexit handlers and static destructors
    // copied from the parent. _exit does not flush stdout, so it is flushed first.
    if (pid == 0) {
        f();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    // The parent waits for each child, so phases never overlap. The child's exit status is not
    // read.
    waitpid(pid, &status, 0);
}

double mb(long kb) { return double(kb) / 1024.0; }

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir tmp;
    // A folder from the command line is used as given, with a slash added. Otherwise the temporary
    // folder is used, and it is removed when tmp is destroyed at the end of main.
    const QString folder = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path()) + QLatin1Char('/');
    const QString path = folder + QStringLiteral("Kestrova.data");
    const QString plain = folder + QStringLiteral("plain.data");
    constexpr int kRepeats = 9;

    std::printf(
        "Times in ms (median of %d); write = the same bytes written to a file, +sync = and flushed to the disk\n"
        "as every save is; save = replace the line, sort (its share: sort), write; held = resident growth\n"
        "with the notebook loaded, peak = during the saves and adds, win = the save through the window,\n"
        "each over the file's size.\n\n",
        kRepeats);
    std::printf("%8s %7s | %6s | %6s %6s | %6s %5s %6s %6s | %6s %6s | %8s %8s | %7s %7s\n", "contacts", "file MB",
                "load", "write", "+sync", "save", "sort", "/write", "/+sync", "add", "/+sync", "held/fl", "peak/fl",
                "win sv", "win/fl");
    // For each size there are three children in turn. The first writes the file. The second loads
    // it, then saves and adds 9 contacts over it. The third opens the window on the file the
    // second left behind.
    for (int n : {1000, 10000, 100000}) {
        wDziecku([&] {
            DaneKontaktow d;
            d.Strings = notes(n);
            d.Zapisz(path);
        });
        // The parent prints the count. The children print the rest of the row and flush before
        // they exit, so the row's parts appear in order.
        std::printf("%8d", n);
        wDziecku([&] {
            BenchSeam seam;
            seam.folder = folder;
            plat::setSeam(&seam);
            // This baseline is taken before anything is loaded, so held and peak count only the
            // notebook's growth.
            const long rss0 = statusKb("VmRSS");
            std::vector<double> tPlain, tSync, tLoad, tSave, tSort, tAdd;
            DaneKontaktow d;
            // held is read after all nine loads into the same DaneKontaktow.
            for (int r = 0; r < kRepeats; ++r) tLoad.push_back(ms([&] { d.Wczytaj(path); }));
            const long held = statusKb("VmRSS") - rss0;
            const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
            {
                // The plain write gets its bytes ready beforehand.
                const plat::Bytes bytes = *plat::ReadBytes(path);
                for (int r = 0; r < kRepeats; ++r) {
                    // Plain and synced writes alternate within one loop, both rewriting
                    // plain.data.
                    tPlain.push_back(ms([&] { plainWrite(plain, bytes, false); }));
                    tSync.push_back(ms([&] { plainWrite(plain, bytes, true); }));
                }
            }
            // Trimming and then resetting the peak makes VmHWM start from the trimmed size, so
            // peak covers only the saves and adds.
            malloc_trim(0);
            resetPeak();
            std::mt19937 rng(7);
            int biezacy = 0;
            for (int r = 0; r < kRepeats; ++r) {
                // The shown contact gets a new name and moves to its place.
                biezacy = int(rng() % unsigned(d.Count()));
                tSave.push_back(ms([&] {
                    // The edited line is appended, swapped into the old line's place, and the old
                    // line is then dropped from the end. The contact's line is replaced where it
                    // stood, and the sort then moves it.
                    RekordKontaktu rec = RekordKontaktu::Czytaj(d.Strings[size_t(biezacy)]);
                    rec.pola[nota::Nazwa] = nazwisko(rng);
                    d.Strings.push_back(rec.Linia());
                    std::swap(d.Strings[size_t(biezacy)], d.Strings.back());
                    d.Strings.pop_back();
                    // tSort is timed inside tSave, so each save time includes its sort.
                    tSort.push_back(ms([&] { nota::Sortowanie(d.Strings, biezacy); }));
                    d.Zapisz(path);
                }));
            }
            for (int r = 0; r < kRepeats; ++r) {
                tAdd.push_back(ms([&] {
                    RekordKontaktu rec;
                    // Each added contact takes a new identifier from the notebook, and each
                    // addition is followed by a full save.
                    rec.pola[nota::ID] = d.NowyIdentyfikator();
                    rec.pola[nota::Nazwa] = plat::toCp1250(QString::fromUtf8("\u02D9Wprowadź nazwisko\u02D9"));
                    d.Strings.push_back(rec.Linia());
                    d.Zapisz(path);
                }));
            }
            // VmHWM minus the baseline gives the highest resident growth since resetPeak, across
            // both the saves and the adds.
            const long peak = statusKb("VmHWM") - rss0;
            const double p = median(tPlain), sy = median(tSync), sv = median(tSave), ad = median(tAdd);
            // sv / p and sv / sy compare a save with writing the same bytes plainly or synced.
            // held and peak are divided by the file's size in MB; for example, 30 MB held for a 10
            // MB file prints 3.00.
            std::printf(" %7.1f | %6.1f | %6.1f %6.1f | %6.1f %5.1f %6.2f %6.2f | %6.1f %6.2f | %8.2f %8.2f |", fileMb,
                        median(tLoad), p, sy, sv, median(tSort), sv / p, sv / sy, ad, ad / sy, mb(held) / fileMb,
                        mb(peak) / fileMb);
        });
        // The same save through the window: controls, name list, photo and notes.
        wDziecku([&] {
            // The offscreen platform lets QApplication and the window run without a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            int argc1 = 1;
            char* argv1[] = {argv[0], nullptr};
            QApplication app(argc1, argv1);
            BenchSeam seam;
            seam.folder = folder;
            plat::setSeam(&seam);
            const long rss0 = statusKb("VmRSS");
            const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
            // Biezacy is a global, set before the window is constructed and again in each round.
            Biezacy = -1;
            TForm_Notatniczek w;
            std::mt19937 rng(9);
            std::vector<double> tWin;
            // Five rounds: load a random contact into the controls and type a new name, then time
            // only the Save click.
            for (int r = 0; r < 5; ++r) {
                Biezacy = int(rng() % unsigned(w.SH_Data.Count()));
                w.Dane_Czytaj(Biezacy);
                w.ComboBox_Nazwa->SetText(plat::fromCp1250(nazwisko(rng)));
                tWin.push_back(ms([&] { w.Button_ZapiszClick(); }));
            }
            // This child has no resetPeak, so VmHWM covers everything since it started, minus the
            // resident size measured after QApplication was built.
            const long peak = statusKb("VmHWM") - rss0;
            std::printf(" %7.1f %7.2f\n", median(tWin), mb(peak) / fileMb);
        });
    }
    // Only plain.data is removed here. Kestrova.data stays in a folder given on the command line.
    QFile::remove(plain);
    return 0;
}
