/*
 * Gives the fuzz targets a per-process scratch folder, a raw file writer and a replacement seam,
 * so that every run of an input behaves the same. The seam is installed during static
 * initialisation, before any input is read: dialogs answer at once, programs and shell opens
 * report failure, and the clock is frozen. ScratchDir creates the folder on its first call.
 * ScratchPath and the seam's program folder and file are built from it. Failures in setup abort
 * the run, so they are never mistaken for a property that held.
 */
#include "fuzzsupport.h"

#include "datetime.h"
#include "seam.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {
namespace {

// Readers that ask for today's date (two-digit years) or report an error get
// a fixed clock and a silent desktop, so every run of an input is the same.
class QuietSeam : public plat::Seam {
public:
    // The message box is never shown and always answers IDOK, as though the user had confirmed.
    int MessageBox(QWidget*, const QString&, const QString&, unsigned) override { return plat::IDOK; }
    void MessageBeep(unsigned) override {}
    bool ShellOpen(const QString&, const QString&) override { return false; }
    bool StartProgram(const QString&, const QStringList&) override { return false; }
    QString FileDialog(QWidget*, const plat::FileDialogRequest&) override { return {}; }
    // The clock stands at midday (+0.5 of a day) of one fixed date, so two-digit years always
    // resolve the same way.
    double Now() override { return plat::EncodeDate(2024, 6, 15) + 0.5; }
    QString ProgramFolder() override { return ScratchDir() + QLatin1Char('/'); }
    QString ProgramFile() override { return ScratchDir() + QStringLiteral("/Kestrova"); }
};

// The seam is a function-local static, so it outlives this initialiser and stays installed for the
// whole process.
const bool installed = [] {
    static QuietSeam quiet;
    plat::setProductionSeam(&quiet);
    return true;
}();

} // namespace

const QString& ScratchDir() {
    // The folder is created only once. It is kept on the heap and deleted from an atexit handler,
    // which removes it at the end of the process.
    static QTemporaryDir* dir = [] {
        QString base = qEnvironmentVariable("TMPDIR");
        // /dev/shm, when present, keeps the scratch files in memory.
        if (base.isEmpty())
            base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QStringLiteral("/tmp");
        auto* d = new QTemporaryDir(base + QStringLiteral("/kestrova-fuzz-XXXXXX"));
        if (!d->isValid()) {
            std::fprintf(stderr, "no scratch folder under %s\n", qPrintable(base));
            std::abort();
        }
        // Removed at exit, also after a crash report's normal exit path.
        std::atexit([] { delete dir; });
        return d;
    }();
    // The path is cached in a static, so the returned reference stays valid.
    static const QString path = dir->path();
    return path;
}

QString ScratchPath(const char* name) { return ScratchDir() + QLatin1Char('/') + QLatin1String(name); }

void WriteFile(const QString& path, std::string_view data) {
    const QByteArray native = QFile::encodeName(path);
    // O_TRUNC discards the previous run's bytes, and mode 0600 keeps the file private to the user.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    // write may write less than asked, so the loop continues until every byte is done; a result of
    // 0 or an error aborts.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace fuzz
