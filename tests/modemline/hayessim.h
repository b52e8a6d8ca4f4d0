#pragma once
// A Hayes modem on a pseudo-terminal: the program under test opens the
// slave side as its serial device; a thread on the master side collects
// the command lines and answers them from a table. It keeps the settings
// commands change: echo (E), quiet (Q), verbal or numeric codes (V), all
// three back to the factory's by &F and Z; an answer "CONNECT..." puts it
// online, where it takes bytes as data until "+++" between two guard times.
// The hook is the program's business: ATD and ATA take the line, only ATH
// gives it back.
#include "tempdir.h"

#include <QString>
#include <termios.h>

#include <atomic>
#include <chrono>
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
    // The settings the modem starts with, and that Z restores (&F: E1 Q0 V1).
    // Echo received characters back, as a modem does after ATE1.
    void setEcho(bool on) { echo_ = profile_.echo = on; }
    // V0: answers as numeric codes ("0\r"); Q1: no answers at all.
    void setVerbose(bool on) { verbose_ = profile_.verbose = on; }
    void setQuiet(bool on) { quiet_ = profile_.quiet = on; }
    void setGuardMs(int ms) { guardMs_ = ms; }
    // The answer to commands starting with prefix puts the modem online
    // although it says nothing (a CONNECT that was lost).
    void goOnlineOn(const std::string& prefix);

    bool online() const;
    bool offHook() const;
    int escapes() const;      // "+++" escapes taken
    std::string data() const; // bytes received while online

    // Command lines received so far (without their CR).
    std::vector<std::string> commands() const;
    std::string received() const; // every byte, CRs included
    // Runs the event loop until a command starting with prefix has
    // arrived, at most ms.
    bool waitForCommand(const std::string& prefix, int ms = 3000) const;
    int count(const std::string& prefix) const;
    void clear();

    // Sends bytes as the modem's output (e.g. "\r\nRING\r\n").
    void send(const std::string& bytes);
    // The device disappears: the master side closes.
    void unplug();
    // Another program takes the device: an exclusive lock on the slave.
    bool lockByOtherProgram();

    // The terminal settings of the device, as the program left them.
    termios lineSettings() const;
    void setLineSettings(const termios& t);

private:
    void run();
    void onLine(const std::string& line);
    void say(const std::string& reply);
    void escapeIfDue();

    int master_ = -1;
    int slaveHold_ = -1;
    int lockFd_ = -1;
    std::string slave_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> echo_{false};
    std::atomic<bool> verbose_{true};
    std::atomic<bool> quiet_{false};
    std::atomic<int> guardMs_{100};
    struct Profile {
        std::atomic<bool> echo{false}, quiet{false}, verbose{true};
    } profile_;
    bool online_ = false;
    bool offHook_ = false;
    int plus_ = 0;
    int escapes_ = 0;
    std::chrono::steady_clock::time_point lastRx_{};
    std::string data_;
    std::vector<std::string> silentOnline_;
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
// The registry path of that key, below HKEY_LOCAL_MACHINE.
QString modemKey(int index);

// A lock folder of the test's own for the serial devices, in force while
// the object lives.
class LockDir {
public:
    LockDir();
    ~LockDir();
    LockDir(const LockDir&) = delete;
    LockDir& operator=(const LockDir&) = delete;

    // The lock file of a device (its base name).
    QString fileFor(const QString& devicePath) const;
    // Writes a lock as another program does: the id in ten characters and a newline.
    void hold(const QString& devicePath, long pid) const;
    std::string content(const QString& devicePath) const;
    bool held(const QString& devicePath) const;

    TempDir dir;
};

// A process that lives while the object does, or the id of one that has ended.
class OtherProcess {
public:
    OtherProcess();
    ~OtherProcess();
    long pid() const { return pid_; }
    static long ended();

private:
    long pid_ = 0;
};

} // namespace testing_support
