/*
 * Simulates a Hayes-style modem on a pseudo-terminal for tests. A thread running run polls the
 * master side, gathers carriage-return-ended command lines and hands them to onLine, which applies
 * setting letters, picks the longest matching reply prefix and writes the reply through say. When
 * online, incoming bytes go to data_, and "+++" framed by guard silence makes escapeIfDue return
 * to command mode. Shared state is guarded by m_, which every accessor takes. Qt wait helpers, a
 * modem registry writer, a lock-directory helper and a forked idle process follow.
 */
#include "hayessim.h"

#include "registry.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

HayesSim::HayesSim() {
    // Replies by command prefix; onLine picks the longest matching one, so a dial gets the "ATD"
    // reply, not the "AT" one.
    answers_ = {{"AT", "OK"}, {"ATD", "OK"}, {"ATH", "OK"}, {"ATA", "CONNECT 33600"}};
    // On each failure below the constructor returns with master_ -1 and without starting the
    // thread; send then writes nothing.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    // The slave path is what the tested program opens and what lockByOtherProgram locks.
    slave_ = name;
    // Held open so that the master never sees a hang-up between the tested
    // program's opens; raw, so nothing is echoed by the terminal itself.
    slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slaveHold_ >= 0 && ::tcgetattr(slaveHold_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slaveHold_, TCSANOW, &t);
    }
    // Started last, once master_ is set, because run polls master_ from its first pass.
    thread_ = std::thread([this] { run(); });
}

HayesSim::~HayesSim() {
    // stop_ ends run within one 10 ms poll; the join comes before the descriptors are closed, so
    // the thread never reads a closed one.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (lockFd_ >= 0) ::close(lockFd_);
    if (slaveHold_ >= 0) ::close(slaveHold_);
    if (master_ >= 0) ::close(master_);
}

void HayesSim::answer(const std::string& prefix, const std::string& reply) {
    std::lock_guard<std::mutex> l(m_);
    answers_[prefix] = reply;
}

std::vector<std::string> HayesSim::commands() const {
    std::lock_guard<std::mutex> l(m_);
    return commands_;
}

std::string HayesSim::received() const {
    std::lock_guard<std::mutex> l(m_);
    return received_;
}

bool HayesSim::waitForCommand(const std::string& prefix, int ms) const {
    // waitUntil runs the Qt event loop while it waits, so code under test on this thread keeps
    // running.
    return waitUntil([&] { return count(prefix) > 0; }, ms);
}

int HayesSim::count(const std::string& prefix) const {
    std::lock_guard<std::mutex> l(m_);
    int n = 0;
    for (const std::string& c : commands_)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

void HayesSim::clear() {
    std::lock_guard<std::mutex> l(m_);
    commands_.clear();
    received_.clear();
}

void HayesSim::send(const std::string& bytes) {
    std::lock_guard<std::mutex> l(m_);
    if (master_ >= 0) {
        [[maybe_unused]] auto r = ::write(master_, bytes.data(), bytes.size());
    }
}

void HayesSim::unplug() {
    // The thread is joined before both pty ends are closed, so the reader never uses a closed
    // master.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> l(m_);
    if (slaveHold_ >= 0) ::close(slaveHold_);
    slaveHold_ = -1;
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool HayesSim::lockByOtherProgram() {
    lockFd_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Takes an exclusive non-blocking flock on the slave, as another program holding the port
    // would; false if the open or the lock fails.
    return lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

termios HayesSim::lineSettings() const {
    termios t{};
    ::tcgetattr(slaveHold_, &t);
    return t;
}

void HayesSim::setLineSettings(const termios& t) { ::tcsetattr(slaveHold_, TCSANOW, &t); }

void HayesSim::goOnlineOn(const std::string& prefix) {
    std::lock_guard<std::mutex> l(m_);
    // A command starting with such a prefix switches to online even when its reply is not CONNECT
    // or there is none.
    silentOnline_.push_back(prefix);
}

bool HayesSim::online() const {
    std::lock_guard<std::mutex> l(m_);
    return online_;
}

bool HayesSim::offHook() const {
    std::lock_guard<std::mutex> l(m_);
    return offHook_;
}

int HayesSim::escapes() const {
    std::lock_guard<std::mutex> l(m_);
    return escapes_;
}

std::string HayesSim::data() const {
    std::lock_guard<std::mutex> l(m_);
    return data_;
}

void HayesSim::say(const std::string& reply) {
    // Called with m_ held.
    if (quiet_ || reply.empty()) return;
    std::string out;
    if (verbose_) {
        out = "\r\n" + reply + "\r\n";
    } else {
        // The first word that begins the reply wins, so "CONNECT 1200" must come before "CONNECT";
        // "CONNECT 33600" gives "1". A reply not listed leaves out empty, and nothing is written.
        static const std::pair<const char*, const char*> codes[] = {
            {"OK", "0"},    {"CONNECT 1200", "5"}, {"CONNECT", "1"}, {"RING", "2"},      {"NO CARRIER", "3"},
            {"ERROR", "4"}, {"NO DIALTONE", "6"},  {"BUSY", "7"},    {"NO ANSWER", "8"},
        };
        for (const auto& [word, code] : codes)
            if (reply.compare(0, std::strlen(word), word) == 0) {
                out = std::string(code) + "\r";
                break;
            }
    }
    [[maybe_unused]] auto r = ::write(master_, out.data(), out.size());
}

void HayesSim::onLine(const std::string& line) {
    // Called with m_ held.
    commands_.push_back(line);
    std::string upper = line;
    // Upper-cased so that "at" and "At" match the upper-case prefixes in answers_.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const size_t at = upper.find("AT");
    // Text before "AT" is dropped from the matched command, but the full line is already in
    // commands_.
    if (at == std::string::npos) return; // no command: ignored, as a modem does
    upper = upper.substr(at);
    // The settings a command changes take effect before its answer.
    for (size_t i = 2; i < upper.size(); ++i) {
        const char c = upper[i];
        const bool one = i + 1 < upper.size() && upper[i + 1] == '1';
        // The dial digits must not be read as settings.
        if (c == 'D') {
            offHook_ = true;
            break; // the rest is the number
        }
        if (c == '+') break; // extended commands: none of these
        if (c == 'E') echo_ = one;
        else if (c == 'Q') quiet_ = one;
        else if (c == 'V') verbose_ = one;
        else if (c == 'H') offHook_ = one;
        else if (c == 'A') offHook_ = true;
        else if (c == 'Z') {
            // Z restores the stored profile; &F sets echo on, quiet off and verbose on.
            echo_ = profile_.echo.load();
            quiet_ = profile_.quiet.load();
            verbose_ = profile_.verbose.load();
        } else if (c == '&' && i + 1 < upper.size() && upper[i + 1] == 'F') {
            echo_ = true;
            quiet_ = false;
            verbose_ = true;
        }
        // The letter after '&' is skipped, so the D of "&D2" is not taken as a dial.
        if (c == '&') ++i; // "&C1", "&D2": not a dial
    }
    std::string best, reply;
    bool found = false;
    // For "ATDT123" both "AT" and "ATD" match, and the longer "ATD" is chosen.
    for (const auto& [prefix, text] : answers_)
        if (upper.compare(0, prefix.size(), prefix) == 0 && (!found || prefix.size() > best.size())) {
            best = prefix;
            reply = text;
            found = true;
        }
    for (const std::string& prefix : silentOnline_)
        if (upper.compare(0, prefix.size(), prefix) == 0) online_ = true;
    if (!found) return;
    // Going online is set before the reply is written.
    if (reply.compare(0, 7, "CONNECT") == 0) online_ = true;
    say(reply);
}

void HayesSim::run() {
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The 10 ms timeout bounds how late stop_ and the escape check are seen, even with no
        // input.
        const int r = ::poll(&p, 1, 10);
        escapeIfDue();
        if (r <= 0 || !(p.revents & POLLIN)) continue;
        char buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> l(m_);
        received_.append(buf, size_t(n));
        // Echo only in command mode; online data is not echoed.
        if (echo_ && !online_) {
            [[maybe_unused]] auto w = ::write(master_, buf, size_t(n));
        }
        const auto now = std::chrono::steady_clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (online_) {
                data_ += c;
                // Every byte of one read shares now, so only a '+' arriving after guardMs_ of
                // silence since the previous read can start a count.
                const bool quietBefore = now - lastRx_ >= std::chrono::milliseconds(guardMs_.load());
                // Counts up to three '+'; any other byte, or a fourth '+', resets to 0.
                plus_ = c == '+' && (plus_ > 0 || quietBefore) && plus_ < 3 ? plus_ + 1 : 0;
                lastRx_ = now;
                continue;
            }
            if (c == '\r') {
                // Empty lines are ignored, and '\n' never enters a command.
                if (!partial_.empty()) onLine(partial_);
                partial_.clear();
                lastRx_ = now;
            } else if (c != '\n') {
                partial_ += c;
            }
        }
        lastRx_ = now;
    }
}

void HayesSim::escapeIfDue() {
    std::lock_guard<std::mutex> l(m_);
    // Acts only after exactly three '+' and then guardMs_ without input.
    if (!online_ || plus_ != 3) return;
    if (std::chrono::steady_clock::now() - lastRx_ < std::chrono::milliseconds(guardMs_.load())) return;
    // Silence after "+++": back to commands, the call still up.
    online_ = false;
    plus_ = 0;
    ++escapes_;
    // Clears command bytes left from before the call went online.
    partial_.clear();
    say("OK");
}

bool waitUntil(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    // cond is checked before any wait, so with 0 ms it is still evaluated once; each wait is a 5
    // ms slice of the event loop.
    while (!cond()) {
        if (t.elapsed() >= ms) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString modemKey(int index) {
    // The index is zero-padded to four digits, so 3 gives "0003".
    return QStringLiteral("\\System\\CurrentControlSet\\Services\\Class\\Modem\\%1")
        .arg(index, 4, 10, QLatin1Char('0'));
}

void addModem(int index, const QString& name, const QString& port, bool nameMissing) {
    plat::TRegistry r;
    r.RootKey = plat::HKEY_LOCAL_MACHINE;
    r.OpenKey(modemKey(index), true);
    // nameMissing leaves FriendlyName out, producing an entry with only AttachedTo.
    if (!nameMissing) r.WriteString(QStringLiteral("FriendlyName"), name);
    r.WriteString(QStringLiteral("AttachedTo"), port);
}

} // namespace testing_support

namespace testing_support {

// SERIAL_LOCK_DIR points at the temporary directory for the object's lifetime.
LockDir::LockDir() { qputenv("SERIAL_LOCK_DIR", QFile::encodeName(dir.path())); }
LockDir::~LockDir() { qunsetenv("SERIAL_LOCK_DIR"); }

QString LockDir::fileFor(const QString& devicePath) const {
    // The lock file name is "LCK.." plus the last path component, so "/dev/pts/3" gives "LCK..3".
    return dir.file(QStringLiteral("LCK..") + devicePath.section(QLatin1Char('/'), -1));
}

void LockDir::hold(const QString& devicePath, long pid) const {
    char text[16];
    // The pid is right-aligned in ten characters plus a newline: 11 bytes, within text[16].
    std::snprintf(text, sizeof text, "%10ld\n", pid);
    QFile f(fileFor(devicePath));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

std::string LockDir::content(const QString& devicePath) const {
    QFile f(fileFor(devicePath));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

bool LockDir::held(const QString& devicePath) const { return QFile::exists(fileFor(devicePath)); }

OtherProcess::OtherProcess() {
    // If fork fails, pid_ is -1 and the destructor sends no signal.
    const pid_t p = ::fork();
    if (p == 0) {
        // Waits to be ended; touches nothing of the test's.
        for (;;) ::pause();
    }
    pid_ = p;
}

OtherProcess::~OtherProcess() {
    if (pid_ > 0) {
        ::kill(pid_t(pid_), SIGKILL);
        ::waitpid(pid_t(pid_), nullptr, 0);
    }
}

long OtherProcess::ended() {
    long pid;
    {
        // The child is killed and reaped when p goes out of scope, so the returned pid is of a
        // process that has ended.
        OtherProcess p;
        pid = p.pid();
    }
    return pid;
}

} // namespace testing_support
