#include "privatecups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// The PDF printer reads this one file of the system's (the path is built
// into it); the scheduler gets a mount namespace in which our own
// configuration stands there, so its output stays in the test's folder.
constexpr const char* kBackendConf = "/etc/cups/cups-pdf.conf";

bool write(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(text.toUtf8()) >= 0;
}

} // namespace

PrivateCups::PrivateCups(const QString& folder) : folder_(folder) {}

PrivateCups::~PrivateCups() { Stop(); }

QString PrivateCups::Start() {
    if (geteuid() != 0)
        return QStringLiteral("the PDF printer's backend %1 runs only for root, this test runs as uid %2")
            .arg(QLatin1String(kBackend))
            .arg(geteuid());
    struct Need {
        const char* path;
        const char* package;
    };
    const Need needs[] = {
        {kCupsd, "cups-daemon (cups)"},
        {"/usr/sbin/lpadmin", "cups-client"},
        {"/usr/bin/lpstat", "cups-client"},
        {kBackend, "printer-driver-cups-pdf"},
        {kPpd, "printer-driver-cups-pdf"},
        {kBackendConf, "printer-driver-cups-pdf"},
        {"/usr/lib/cups/filter/pdftops", "cups-filters (cups)"},
        {"/usr/bin/unshare", "util-linux"},
        {"/usr/bin/pdftotext", "poppler-utils"},
        {"/usr/bin/pdftoppm", "poppler-utils"},
    };
    for (const Need& n : needs)
        if (!QFileInfo::exists(QLatin1String(n.path)))
            return QStringLiteral("%1 is missing (Debian package %2)")
                .arg(QLatin1String(n.path), QLatin1String(n.package));

    // The scheduler hands the spool to its filters' user (lp), which must
    // be able to reach it.
    if (!QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther))
        return QStringLiteral("cannot open %1 to the print system's user").arg(folder_);
    const QDir d(folder_);
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "pdf", "pdfspool"})
        if (!d.mkpath(QLatin1String(sub)))
            return QStringLiteral("cannot create %1/%2").arg(folder_, QLatin1String(sub));

    const QString f = folder_;
    const bool ok = write(f + "/conf/cups-files.conf",
                          QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                         "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                         "SystemGroup root\nUser lp\nGroup lp\n")
                              .arg(f)) &&
                    write(f + "/conf/cupsd.conf",
                          QStringLiteral("Listen %1/cups.sock\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                         "DefaultAuthType None\nErrorPolicy abort-job\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                         "</Policy>\n")
                              .arg(f)) &&
                    write(f + "/conf/cups-pdf.conf",
                          QStringLiteral("Out %1/pdf\nAnonDirName %1/pdf\nSpool %1/pdfspool\nLog %1/log\n"
                                         // A file of its own for every job, also
                                         // for jobs of the same name.
                                         "LogType 3\nGrp root\nLabel 1\n")
                              .arg(f));
    if (!ok) return QStringLiteral("cannot write the configuration in %1/conf").arg(f);

    cupsd_.setProgram(QStringLiteral("/usr/bin/unshare"));
    cupsd_.setArguments({QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                         QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\" -f -c \"$4\" -s \"$5\""),
                         QStringLiteral("sh"), f + "/conf/cups-pdf.conf", QLatin1String(kBackendConf),
                         QLatin1String(kCupsd), f + "/conf/cupsd.conf", f + "/conf/cups-files.conf"});
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // Ends with the test program, also when that one is killed.
    cupsd_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    cupsd_.start();
    if (!cupsd_.waitForStarted(10000)) return QStringLiteral("cannot start unshare: ") + cupsd_.errorString();

    const QDateTime until = QDateTime::currentDateTime().addSecs(30);
    for (;;) {
        QString out;
        if (cupsd_.state() == QProcess::NotRunning) {
            return QStringLiteral("the scheduler ended at once (exit code %1): %2\n%3")
                .arg(cupsd_.exitCode())
                .arg(QString::fromLocal8Bit(cupsd_.readAll()), LogTail());
        }
        if (QFileInfo::exists(Socket()) && Run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out, 10)) break;
        if (QDateTime::currentDateTime() > until)
            return QStringLiteral("the scheduler did not answer on %1 within 30 s: %2\n%3")
                .arg(Socket(), QString::fromLocal8Bit(cupsd_.readAll()), LogTail());
        QThread::msleep(100);
    }
    qputenv("CUPS_SERVER", QFile::encodeName(Socket()));

    const QString err = AddQueue(QLatin1String(kQueue), QLatin1String(kPpd));
    if (!err.isEmpty()) return err;
    return SetDefault(QLatin1String(kQueue));
}

QString PrivateCups::AddQueue(const QString& name, const QString& ppd) {
    QString out;
    if (!Run(QStringLiteral("lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
              QStringLiteral("-P"), ppd,
              // The packaged advice for this printer: the converter that keeps
              // the texts' characters findable in the PDF.
              QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
             &out))
        return QStringLiteral("cannot add the PDF queue %1: ").arg(name) + out + QLatin1Char('\n') + LogTail();
    return {};
}

QString PrivateCups::SetDefault(const QString& name) {
    QString out;
    if (!Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, &out))
        return QStringLiteral("cannot make %1 the default queue: ").arg(name) + out;
    return {};
}

void PrivateCups::Stop() {
    if (cupsd_.state() == QProcess::NotRunning) return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(15000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
    qunsetenv("CUPS_SERVER");
}

bool PrivateCups::Run(const QString& program, const QStringList& args, QString* out, int seconds) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), Socket());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *out = program + QStringLiteral(": ") + p.errorString();
        return false;
    }
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished();
        *out = program + QStringLiteral(": no answer within %1 s").arg(seconds);
        return false;
    }
    *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList PrivateCups::Pdfs() const {
    QStringList out;
    const QDir d(OutputFolder());
    for (const QString& name : d.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) out << d.filePath(name);
    return out;
}

QString PrivateCups::WaitForPdf(const QStringList& before, int seconds) {
    const QDateTime until = QDateTime::currentDateTime().addSecs(seconds);
    QDateTime emptySince;
    while (QDateTime::currentDateTime() < until) {
        const QString jobs = PendingJobs();
        const bool idle = jobs.isEmpty();
        if (idle) {
            for (const QString& p : Pdfs())
                if (!before.contains(p)) return p;
            // A job that ended without a file: give the file a moment.
            if (!emptySince.isValid()) emptySince = QDateTime::currentDateTime();
            else if (emptySince.secsTo(QDateTime::currentDateTime()) > 5) return {};
        }
        QThread::msleep(200);
    }
    return {};
}

QString PrivateCups::PendingJobs() const {
    QString jobs;
    if (!Run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &jobs, 10)) return QStringLiteral("(no answer) ") + jobs;
    return jobs.trimmed();
}

QString PrivateCups::LogTail() const {
    QString text;
    for (const QString& name : {QStringLiteral("error_log"), QStringLiteral("cups-pdf_log")}) {
        const QDir logs(folder_ + "/log");
        for (const QString& file : logs.entryList({name + QLatin1Char('*')}, QDir::Files)) {
            QFile f(logs.filePath(file));
            if (!f.open(QIODevice::ReadOnly)) continue;
            QByteArray all = f.readAll();
            if (all.size() > 4000) all = all.right(4000);
            text += QStringLiteral("--- %1 ---\n").arg(file) + QString::fromLocal8Bit(all);
        }
    }
    return text;
}

} // namespace testing_support
