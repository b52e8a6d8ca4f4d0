#pragma once
// A CUPS scheduler of the test's own: configuration, spool, socket and the
// PDF printer's output under one folder, nothing of the system's printing
// touched, stopped when the object goes. It starts with one queue, a PDF
// printer, the default; more PDF queues with PPDs of the test's own can be
// added, and driverless printers on this machine (IPP Everywhere, on
// localhost only) as queues the way CUPS sets up one it finds.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace testing_support {

class PrivateCups {
public:
    static constexpr const char* kQueue = "KestrovaPDF";

    explicit PrivateCups(const QString& folder);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Starts the scheduler and adds the queue; empty on success, else why
    // it could not. Clients of this process talk to it from then on.
    QString Start();
    void Stop();

    // Another queue on the PDF printer, described by the PPD file given;
    // empty on success, else why not.
    QString AddQueue(const QString& name, const QString& ppd);
    QString SetDefault(const QString& name);

    // A driverless printer (ippeveprinter, on a free port of localhost,
    // with a private system bus for its DNS-SD, advertising nothing) with
    // the attributes given (lines of its attributes file), added as the
    // queue of that name with lpadmin -m everywhere; it keeps every job's
    // file. Empty on success, else why not.
    QString AddDriverlessQueue(const QString& name, const QString& attributes);
    // The files of the jobs that reached that printer, oldest first.
    QStringList DriverlessJobs(const QString& name) const;
    // Waits until no queue has a job left and a job file is at that
    // printer that was not before; its path, or empty after the time
    // allowed.
    QString WaitForDriverlessJob(const QString& name, const QStringList& before, int seconds = 120);

    QString Socket() const { return folder_ + "/cups.sock"; }
    // Where the PDF printer puts its files.
    QString OutputFolder() const { return folder_ + "/pdf"; }
    // Waits until no queue has a job left and a PDF file is there that
    // was not before; its path, or empty after the time allowed.
    QString WaitForPdf(const QStringList& before, int seconds = 120);
    QStringList Pdfs() const;
    // The scheduler's log, for a failure's message.
    QString LogTail() const;

    // Jobs not finished yet, on any queue (lpstat's lines).
    QString PendingJobs() const;

    // Runs a client program against this scheduler: exit code 0 and its
    // output, or the reason it failed.
    bool Run(const QString& program, const QStringList& args, QString* out, int seconds = 60) const;

private:
    QString startBus();
    static void stop(QProcess& p);

    QString folder_;
    QProcess cupsd_;
    QProcess bus_;
    std::vector<std::unique_ptr<QProcess>> printers_;
};

} // namespace testing_support
