#pragma once
// A Hayes modem on a pseudo-terminal: the program under test opens the
// slave side as its serial device; a thread on the master side collects
// the command lines and answers them from a table.
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class HayesSim {
public:
    HayesSim();
    ~HayesSim();
    HayesSim(const HayesSim&) = delete;
    HayesSim& operator=(const HayesSim&) = delete;

    bool ok() const { return master_ >= 0; }
    QString slavePath() const { return QString::fromStdString(slave_); }

    // The answer to commands that start with prefix (the longest prefix
    // wins); an empty answer keeps the modem silent. Defaults: "AT" OK,
    // "ATD" OK, "ATH" OK, "ATA" CONNECT.
    void answer(const std::string& prefix, const std::string& reply);
    // Echo received characters back, as a modem does after ATE1.
    void setEcho(bool on) { echo_ = on; }

    // Command lines received so far (without their CR).
    std::vector<std::string> commands() const;
    std::string received() const;   // every byte, CRs included
    // Waits (dispatching no events) until a command starting with prefix
    // has arrived, at most ms.
    bool waitForCommand(const std::string& prefix, int ms = 3000) const;
    int count(const std::string& prefix) const;
    void clear();

    // Sends bytes as the modem's output (e.g. "\r\nRING\r\n").
    void send(const std::string& bytes);
    // The device disappears: the master side closes.
    void unplug();
    // Another program takes the device: an exclusive lock on the slave.
    bool lockByOtherProgram();

private:
    void run();
    void onLine(const std::string& line);

    int master_ = -1;
    int slaveHold_ = -1;
    int lockFd_ = -1;
    std::string slave_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> echo_{false};
    mutable std::mutex m_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> commands_;
    std::string received_;
    std::string partial_;
    std::thread thread_;
};

// Runs the event loop until cond() holds, at most ms; true when it held.
bool waitUntil(const std::function<bool()>& cond, int ms = 5000);
// Runs the event loop for ms.
void pump(int ms);

// Writes the modem key number index of the registry store (0 -> "0000").
// An empty name leaves "FriendlyName" out when nameMissing.
void addModem(int index, const QString& name, const QString& port, bool nameMissing = false);

} // namespace testing_support
