#include "hayessim.h"

#include "registry.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

HayesSim::HayesSim() {
    answers_ = {{"AT", "OK"}, {"ATD", "OK"}, {"ATH", "OK"}, {"ATA", "CONNECT 33600"}};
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
    slave_ = name;
    // Held open so that the master never sees a hang-up between the tested
    // program's opens; raw, so nothing is echoed by the terminal itself.
    slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slaveHold_ >= 0 && ::tcgetattr(slaveHold_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slaveHold_, TCSANOW, &t);
    }
    thread_ = std::thread([this] { run(); });
}

HayesSim::~HayesSim() {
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
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (count(prefix) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return count(prefix) > 0;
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
    return lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

void HayesSim::onLine(const std::string& line) {
    // Called with m_ held.
    commands_.push_back(line);
    std::string best, reply;
    bool found = false;
    std::string upper = line;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& [prefix, text] : answers_)
        if (upper.compare(0, prefix.size(), prefix) == 0 && (!found || prefix.size() > best.size())) {
            best = prefix;
            reply = text;
            found = true;
        }
    if (!found || reply.empty()) return;
    const std::string out = "\r\n" + reply + "\r\n";
    [[maybe_unused]] auto r = ::write(master_, out.data(), out.size());
}

void HayesSim::run() {
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0 || !(p.revents & POLLIN)) continue;
        char buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> l(m_);
        received_.append(buf, size_t(n));
        if (echo_) {
            [[maybe_unused]] auto w = ::write(master_, buf, size_t(n));
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (c == '\r') {
                if (!partial_.empty()) onLine(partial_);
                partial_.clear();
            } else if (c != '\n') {
                partial_ += c;
            }
        }
    }
}

bool waitUntil(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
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

void addModem(int index, const QString& name, const QString& port, bool nameMissing) {
    plat::TRegistry r;
    r.RootKey = plat::HKEY_LOCAL_MACHINE;
    const QString key = QStringLiteral("\\System\\CurrentControlSet\\Services\\Class\\Modem\\%1").arg(index, 4, 10, QLatin1Char('0'));
    r.OpenKey(key, true);
    if (!nameMissing) r.WriteString(QStringLiteral("FriendlyName"), name);
    r.WriteString(QStringLiteral("AttachedTo"), port);
}

} // namespace testing_support
