/*
 * Runs a CUPS scheduler of the test's own, rooted in a folder the caller supplies, with a PDF
 * queue whose files land in that folder, and optionally driverless IPP printers on localhost that
 * talk over a private system bus. Start checks for root and the needed tools, writes the
 * configuration, launches the scheduler in a mount namespace where the PDF backend finds our
 * configuration file, waits until it answers, points CUPS_SERVER at it and adds the default PDF
 * queue. Each command-line tool goes through Run, which aims it at the same socket. The waiting
 * calls take a list of files from before the print, poll until no job is pending, then return the
 * first new file. Stop ends the scheduler, then the printers, then the bus.
 */
#include "privatecups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Installed system files; Start refuses to go on while any of them is missing.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// The PDF printer reads this one file of the system's (the path is built
// into it); the scheduler gets a mount namespace in which our own
// configuration stands there, so its output stays in the test's folder.
constexpr const char* kBackendConf = "/etc/cups/cups-pdf.conf";

// Needed only by driverless queues, so AddDriverlessQueue checks them and Start does not.
constexpr const char* kIppEvePrinter = "/usr/sbin/ippeveprinter";
constexpr const char* kDbusDaemon = "/usr/bin/dbus-daemon";

// A port of localhost that nothing listens on at the time of asking.
int freePort() {
    // Binding with port zero lets the kernel choose a port, which getsockname reads back before
    // the socket is closed; any failure gives 0, which the caller treats as no port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// True once a TCP connection to that localhost port succeeds, used as the sign that a printer is
// listening.
bool answers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<quint16>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Replaces the whole file; false when it cannot be opened or the write reports an error.
bool write(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(text.toUtf8()) >= 0;
}

} // namespace

// Only keeps the folder; nothing runs until Start.
PrivateCups::PrivateCups(const QString& folder) : folder_(folder) {}

// Ends whatever still runs, so a test that fails half-way leaves no scheduler, printer or bus
// behind.
PrivateCups::~PrivateCups() { Stop(); }

// Returns an empty string on success, otherwise a text naming what is wrong, for the test to
// report or skip on.
QString PrivateCups::Start() {
    // Checked before anything is written, so a run as another user leaves the folder untouched.
    if (geteuid() != 0)
        return QStringLiteral("the PDF printer's backend %1 runs only for root, this test runs as uid %2")
            .arg(QLatin1String(kBackend))
            .arg(geteuid());
    struct Need {
        const char* path;
        const char* package;
    };
    // The first missing entry ends Start with its path and the package that provides it.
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
    // pdf receives the backend's output files and pdfspool its own spool; the others hold the
    // scheduler's files as named in cups-files.conf.
    const QDir d(folder_);
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "pdf", "pdfspool"})
        if (!d.mkpath(QLatin1String(sub)))
            return QStringLiteral("cannot create %1/%2").arg(folder_, QLatin1String(sub));

    // Each %1 becomes the folder. The scheduler listens only on a Unix socket inside the folder,
    // without browsing or web interface, and aborts a failing job rather than stopping the queue.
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
    // One failed write is enough to give up, as the scheduler would start with a half-written
    // set-up.
    if (!ok) return QStringLiteral("cannot write the configuration in %1/conf").arg(f);

    // unshare gives the shell a mount namespace of its own with private propagation, so the bind
    // mount of our cups-pdf.conf ($1) over the system path ($2) is seen only there; the shell then
    // execs cupsd ($3) in the foreground with cupsd.conf ($4) and cups-files.conf ($5), "sh" being
    // $0.
    cupsd_.setProgram(QStringLiteral("/usr/bin/unshare"));
    cupsd_.setArguments({QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                         QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\" -f -c \"$4\" -s \"$5\""),
                         QStringLiteral("sh"), f + "/conf/cups-pdf.conf", QLatin1String(kBackendConf),
                         QLatin1String(kCupsd), f + "/conf/cupsd.conf", f + "/conf/cups-files.conf"});
    // Both outputs together, so the failure texts below show everything the scheduler printed.
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // Ends with the test program, also when that one is killed.
    cupsd_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    cupsd_.start();
    if (!cupsd_.waitForStarted(10000)) return QStringLiteral("cannot start unshare: ") + cupsd_.errorString();

    // Polls every 100 ms for up to 30 s: an ended process fails at once with its output and the
    // log tail; the socket file existing and lpstat -r succeeding within 10 s means ready.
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
    // Set in the test program's own environment so the code under test reaches this scheduler;
    // Stop removes it again.
    qputenv("CUPS_SERVER", QFile::encodeName(Socket()));

    // The PDF queue is added first, since only an existing queue can become the default.
    const QString err = AddQueue(QLatin1String(kQueue), QLatin1String(kPpd));
    if (!err.isEmpty()) return err;
    return SetDefault(QLatin1String(kQueue));
}

// -E enables the queue and lets it accept jobs, -v sends its jobs to the cups-pdf backend, -P
// gives the driver description; a failure carries lpadmin's output and the log tail.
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

// Empty on success, otherwise lpadmin's output.
QString PrivateCups::SetDefault(const QString& name) {
    QString out;
    if (!Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, &out))
        return QStringLiteral("cannot make %1 the default queue: ").arg(name) + out;
    return {};
}

// Asks with SIGTERM and waits up to 15 s, then kills and waits up to 5 s more; does nothing for a
// process that is not running.
void PrivateCups::stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// Whether the scheduler ran is read before stopping it, so only a Stop that ended a scheduler
// unsets CUPS_SERVER; a second Stop, such as the destructor's after an explicit one, leaves the
// environment alone. The bus goes last because the printers use it.
void PrivateCups::Stop() {
    const bool running = cupsd_.state() != QProcess::NotRunning;
    stop(cupsd_);
    for (const auto& p : printers_) stop(*p);
    printers_.clear();
    stop(bus_);
    if (running) qunsetenv("CUPS_SERVER");
}

// Returns at once while the bus runs, so every driverless printer shares one bus; empty on
// success.
QString PrivateCups::startBus() {
    if (bus_.state() != QProcess::NotRunning) return {};
    const QString dir = folder_ + "/dbus";
    if (!QDir().mkpath(dir)) return QStringLiteral("cannot create ") + dir;
    // A system bus of the test's own: anyone on it may own any name and
    // call anything, as only this test's printers use it.
    const QString socket = dir + "/system_bus_socket";
    if (!write(dir + "/system.conf",
               QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n  <type>system</type>\n  <listen>unix:path=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                              "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
                              "    <allow send_type=\"method_call\"/>\n    <allow send_type=\"signal\"/>\n"
                              "    <allow send_type=\"method_return\"/>\n    <allow send_type=\"error\"/>\n"
                              "    <allow receive_type=\"method_call\"/>\n    <allow receive_type=\"signal\"/>\n"
                              "    <allow receive_type=\"method_return\"/>\n    <allow receive_type=\"error\"/>\n"
                              "  </policy>\n</busconfig>\n")
                   .arg(socket)))
        return QStringLiteral("cannot write %1/system.conf").arg(dir);
    // In the foreground so the QProcess holds the daemon itself, and without pid file or syslog so
    // nothing is written outside the folder.
    bus_.setProgram(QLatin1String(kDbusDaemon));
    bus_.setArguments({QStringLiteral("--config-file=") + dir + "/system.conf", QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--nosyslog")});
    bus_.setProcessChannelMode(QProcess::MergedChannels);
    bus_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    bus_.start();
    if (!bus_.waitForStarted(10000)) return QStringLiteral("cannot start dbus-daemon: ") + bus_.errorString();
    const QDateTime until = QDateTime::currentDateTime().addSecs(30);
    // The socket file appearing is the sign the bus listens; an ended daemon or 30 s without it
    // fails with the daemon's output.
    while (!QFileInfo::exists(socket)) {
        if (bus_.state() == QProcess::NotRunning || QDateTime::currentDateTime() > until)
            return QStringLiteral("the private system bus did not come up on %1: ").arg(socket) +
                   QString::fromLocal8Bit(bus_.readAll());
        QThread::msleep(50);
    }
    return {};
}

// Starts a driverless printer named name, described by the attribute text written to its
// printer.conf, and adds a queue for it; empty on success.
QString PrivateCups::AddDriverlessQueue(const QString& name, const QString& attributes) {
    struct Need {
        const char* path;
        const char* package;
    };
    const Need needs[] = {
        {kIppEvePrinter, "cups-ipp-utils"},
        {kDbusDaemon, "dbus-daemon (dbus)"},
        {"/usr/lib/cups/backend/ipp", "cups-daemon (cups)"},
        {"/bin/true", "coreutils"},
    };
    for (const Need& n : needs)
        if (!QFileInfo::exists(QLatin1String(n.path)))
            return QStringLiteral("%1 is missing (Debian package %2)")
                .arg(QLatin1String(n.path), QLatin1String(n.package));
    // The bus must run before the printer starts, as its environment names the bus's socket.
    if (const QString err = startBus(); !err.isEmpty()) return err;

    // DriverlessJobs and WaitForDriverlessJob read the jobs folder of this layout.
    const QString dir = folder_ + "/ipp/" + name;
    if (!QDir().mkpath(dir + "/jobs")) return QStringLiteral("cannot create %1/jobs").arg(dir);
    if (!write(dir + "/printer.conf", attributes)) return QStringLiteral("cannot write %1/printer.conf").arg(dir);
    // Another process may take the port between this check and the printer's start; the wait below
    // then ends with the printer's log.
    const int port = freePort();
    if (port <= 0) return QStringLiteral("no free port on localhost");

    // The bus address is given to this printer only; the test program's own environment is not
    // changed.
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + folder_ + "/dbus/system_bus_socket");
    p->setProcessEnvironment(env);
    p->setProgram(QLatin1String(kIppEvePrinter));
    // On localhost only, advertised nowhere; every job's file kept, and
    // "printed" at once rather than after the seconds it would pretend.
    p->setArguments({QStringLiteral("-r"), QStringLiteral("off"), QStringLiteral("-n"), QStringLiteral("localhost"),
                     QStringLiteral("-p"), QString::number(port), QStringLiteral("-a"), dir + "/printer.conf",
                     QStringLiteral("-d"), dir + "/jobs", QStringLiteral("-k"), QStringLiteral("-c"),
                     QStringLiteral("/bin/true"), name});
    p->setProcessChannelMode(QProcess::MergedChannels);
    // Read back, its last 4000 bytes, when the printer does not come up.
    p->setStandardOutputFile(dir + "/ippeveprinter.log");
    p->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    p->start();
    if (!p->waitForStarted(10000)) return QStringLiteral("cannot start ippeveprinter: ") + p->errorString();
    // The reference outlives the move, and the printer joins printers_ before the wait, so Stop
    // ends it even when the wait fails.
    QProcess& started = *p;
    printers_.push_back(std::move(p));
    const QDateTime until = QDateTime::currentDateTime().addSecs(30);
    while (!answers(port)) {
        if (started.state() == QProcess::NotRunning || QDateTime::currentDateTime() > until) {
            QFile log(dir + "/ippeveprinter.log");
            log.open(QIODevice::ReadOnly);
            return QStringLiteral("the driverless printer %1 did not answer on localhost:%2: ").arg(name).arg(port) +
                   QString::fromLocal8Bit(log.readAll().right(4000));
        }
        QThread::msleep(50);
    }

    QString out;
    // The "everywhere" model has the scheduler build the queue from what the printer reports about
    // itself.
    if (!Run(QStringLiteral("lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("ipp://localhost:%1/ipp/print").arg(port), QStringLiteral("-m"),
              QStringLiteral("everywhere")},
             &out))
        return QStringLiteral("cannot add the driverless queue %1: ").arg(name) + out + QLatin1Char('\n') + LogTail();
    return {};
}

// Full paths of the printer's job files, in job number order; an absent folder gives an empty
// list.
QStringList PrivateCups::DriverlessJobs(const QString& name) const {
    const QDir d(folder_ + "/ipp/" + name + "/jobs");
    QStringList files = d.entryList(QDir::Files);
    // Beside each job's file the printer keeps what its command printed.
    files.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".prn")); });
    // Named by the printer's job number first.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        // The number before the first '-' is compared as an integer, so a job named "10-a" sorts
        // after "9-b", where a plain name sort would put it first.
        return a.section(QLatin1Char('-'), 0, 0).toInt() < b.section(QLatin1Char('-'), 0, 0).toInt();
    });
    for (QString& f : files) f = d.filePath(f);
    return files;
}

// Same scheme as WaitForPdf, with the printer's job files instead of PDFs; callers take
// DriverlessJobs before printing and pass it as before.
QString PrivateCups::WaitForDriverlessJob(const QString& name, const QStringList& before, int seconds) {
    const QDateTime until = QDateTime::currentDateTime().addSecs(seconds);
    QDateTime emptySince;
    while (QDateTime::currentDateTime() < until) {
        if (PendingJobs().isEmpty()) {
            for (const QString& p : DriverlessJobs(name))
                if (!before.contains(p)) return p;
            // A job that ended without reaching the printer.
            if (!emptySince.isValid()) emptySince = QDateTime::currentDateTime();
            else if (emptySince.secsTo(QDateTime::currentDateTime()) > 5) return {};
        }
        QThread::msleep(200);
    }
    return {};
}

// CUPS_SERVER is set on the child, so the tools reach this scheduler even before Start sets it for
// the test program. out must not be null and gets the merged output, or the reason for failing;
// true only for a normal exit with code 0, and a tool running past seconds is killed.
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

// Full paths of the PDF files in the output folder, sorted by name.
QStringList PrivateCups::Pdfs() const {
    QStringList out;
    const QDir d(OutputFolder());
    for (const QString& name : d.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) out << d.filePath(name);
    return out;
}

// Returns the first PDF not in before once no job is pending; empty after seconds, or when the
// queue has stayed empty for more than 5 s without a new file. For example, a job the backend
// drops leaves the queue empty with no file, and the call gives up after about 5 s instead of the
// whole wait.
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

// lpstat -o lists the jobs not yet done, so empty means idle; when lpstat fails the prefix keeps
// the result non-empty, so the waiting calls count the queue as busy.
QString PrivateCups::PendingJobs() const {
    QString jobs;
    if (!Run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &jobs, 10)) return QStringLiteral("(no answer) ") + jobs;
    return jobs.trimmed();
}

// Each file whose name begins with error_log or cups-pdf_log, at most its last 4000 bytes, headed
// by its name; files that cannot be opened are skipped.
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
