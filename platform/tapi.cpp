/*
 * Serves a small line-device telephony API over serial modems. Applications register with
 * lineInitialize, which reads the modem list from the registry's modem class key, then open lines
 * on those modems and place, answer and drop calls. Results arrive later as request ids answered
 * by LINE_REPLY, and as call-state and close messages, through each application's callback, queued
 * to the event loop. One Provider holds all applications, lines, calls and one Device per serial
 * path, shared by every line on that port. Each Device runs a phase machine (initialisation,
 * dialling, ringing, answering, connected, and staged hang-up steps) advanced by modem result
 * lines from a socket notifier and by single-shot phase timers. Every entry point must run on the
 * application's thread.
 */
#include "tapi.h"

#include "application.h"
#include "exceptions.h"
#include "logging.h"
#include "registry.h"
#include "uucplock.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <strings.h>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

// A single process-wide set of timings, built on first use. setPhase reads it each time a phase
// starts, so a change takes effect from the next phase change.
TapiTimings& tapiTimings() {
    static TapiTimings t;
    return t;
}

namespace {

// Read under HKEY_LOCAL_MACHINE. Each all-digit subkey is one modem, and in numeric order they
// become device ids 0, 1, ...
const QString kModemKey = QStringLiteral("\\System\\CurrentControlSet\\Services\\Class\\Modem");

// Accepts digits, *, #, +, comma, and W, P, T, !, @, $ and A to D in either case.
bool isDialable(char c) {
    // strchr also finds the terminator: a NUL byte is no digit.
    return (c >= '0' && c <= '9') || (c != '\0' && std::strchr("*#+,WPTwpt!@$ABCDabcd", c) != nullptr);
}
// Separators allowed in an address but left out of the dial string.
bool isFormatting(char c) { return c == ' ' || c == '-' || c == '(' || c == ')' || c == '.'; }

// The layer's own settings: no echo, result codes on and in words.
const QByteArray kBaseInit = "ATE0Q0V1";
// Used when a modem key has no MaximumPortSpeed, or one that matches no entry in speedFor's table.
constexpr speed_t kDefaultSpeed = B115200;

// One numeric modem subkey as read at lineInitialize. Each application keeps its own copy, so a
// registry change is seen only by applications registered after it. named tells a missing
// FriendlyName from an empty one; only named modems report a line name.
struct Modem {
    bool named = false;
    Bytes name;
    QString port;
    speed_t speed = kDefaultSpeed;
    std::vector<QByteArray> init; // the key's commands, without their CR
};

// callback receives every message for the application; the index into modems is the device id it
// uses.
struct App {
    LINECALLBACK callback = nullptr;
    Bytes name;
    std::vector<Modem> modems;
};

class Device;

// instance is handed back in each message for this line. A dead line stays in the map until
// lineClose or lineShutdown, but lineMakeCall refuses it.
struct Line {
    HLINEAPP app = 0;
    DWORD instance = 0;
    DWORD privileges = 0;
    Device* device = nullptr;
    bool dead = false; // closed by the layer (the device went away)
};

// state is the last state set. pendingReply is a request id still owed a LINE_REPLY: reply() sends
// it once and zeroes it.
struct Call {
    HCALL id = 0;
    HLINEAPP app = 0;
    HLINE line = 0; // 0 once the line is closed while the modem still hangs up
    Device* device = nullptr;
    DWORD state = 0;
    bool passthrough = false;
    bool dataMode = false; // the modem may be in a data connection
    Bytes dial;
    LONG pendingReply = 0; // make-call or answer request still to be answered
};

// The hang-up steps run in the order Abort, Dtr, Guard, Escape, Ath, with any step skipped when
// not needed. phaseName's table is indexed by this order, so the two must stay in step.
enum class Phase {
    Idle,
    Init,
    Dialing,
    Up,
    Connected,
    Ringing,
    Answering,
    HangAbort,
    HangDtr,
    HangGuard,
    HangEscape,
    HangAth
};

// None marks a line that is no result code; result() ignores it.
enum class Res { None, Ok, Connect, Ring, Busy, NoCarrier, NoDialtone, NoAnswer, Error };

const char* phaseName(Phase p) {
    static const char* const names[] = {"Idle",      "Init",      "Dialing", "Up",        "Connected",  "Ringing",
                                        "Answering", "HangAbort", "HangDtr", "HangGuard", "HangEscape", "HangAth"};
    // Indexed by enumerator value, so every Phase needs an entry in the table.
    return names[int(p)];
}

// Bytes of the modem dialogue as one line of the log: CR, LF and other
// control bytes written out.
QString shown(const QByteArray& bytes) {
    QString out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // For example, "OK\r\n" is logged with the CR and LF spelled out as \r\n, and byte 0x1B is
        // logged as \x1b.
        if (c == '\r') out += QStringLiteral("\\r");
        else if (c == '\n') out += QStringLiteral("\\n");
        else if (c < 0x20 || c >= 0x7F) out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else out += QLatin1Char(char(c));
    }
    return out;
}

Res classify(QByteArray l) {
    // Trimmed and upper-cased so that " ok " and "connect 9600" are recognised.
    l = l.trimmed().toUpper();
    // The numeric result codes of a modem left in V0.
    static const Res numeric[] = {Res::Ok,      Res::Connect,    Res::Ring, Res::NoCarrier, Res::Error,
                                  Res::Connect, Res::NoDialtone, Res::Busy, Res::NoAnswer};
    // Only a single digit 0 to 8 is read as a numeric code: 0 OK, 1 and 5 CONNECT, 2 RING, 3 NO
    // CARRIER, 4 ERROR, 6 NO DIALTONE, 7 BUSY, 8 NO ANSWER. A longer code such as "10" falls
    // through to None.
    if (l.size() == 1 && l[0] >= '0' && l[0] <= '8') return numeric[l[0] - '0'];
    if (l == "OK") return Res::Ok;
    // A prefix match, so CONNECT followed by any speed or protocol text counts.
    if (l.startsWith("CONNECT")) return Res::Connect;
    if (l == "RING") return Res::Ring;
    if (l == "BUSY") return Res::Busy;
    if (l == "NO CARRIER") return Res::NoCarrier;
    if (l == "NO DIALTONE" || l == "NO DIAL TONE") return Res::NoDialtone;
    if (l == "NO ANSWER") return Res::NoAnswer;
    if (l == "ERROR") return Res::Error;
    return Res::None;
}

// One modem's serial device while any line of it is open, or while it
// still hangs up a call of a closed line.
class Device : public QObject {
public:
    // The phase timer is single-shot; the status timer repeats, because a connected line is polled
    // until it drops.
    explicit Device(QString p) : path(std::move(p)) { phaseTimer.setSingleShot(true); }
    QString path;
    // -1 while no descriptor is open. The Device object can outlive its descriptor (after release)
    // and be reopened by acquire.
    int fd = -1;
    // The number of open lines on this device.
    int users = 0;
    // Children of the device, created in openDevice and deleted later in releaseFd; both are null
    // while the descriptor is closed.
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
    QTimer phaseTimer;
    QTimer statusTimer;
    // in holds received bytes not yet ended by CR or LF; out holds bytes write() has not yet
    // taken.
    QByteArray in, out;
    Phase phase = Phase::Idle;
    // The call the modem is busy with, or 0 when there is none.
    HCALL active = 0;
    // lineDrop requests that are answered together when the hang-up ends.
    std::vector<std::pair<HLINEAPP, LONG>> dropReplies;
    std::vector<HCALL> queued; // a dial that waits for the hang-up to end
    // The hang-up steps still to do, each cleared by nextHangStep as it is taken.
    bool abortStep = false;
    bool dtrStep = false;
    bool escapeStep = false;
    bool releaseAfter = false; // a failed dial: the device is let go once on-hook
    // Keeps closeDevice from running twice on one object.
    bool closing = false;
    UucpLock lock;
    // Taken from the modem key that opened the device.
    speed_t speed = kDefaultSpeed;
    std::vector<QByteArray> init;
    // Reset by openDevice, so the first dial after each open sends the initialisation sequence
    // again.
    bool initialised = false; // since the device was opened
    // Position in the sequence kBaseInit, then init[0], init[1], and so on; 0 means kBaseInit.
    std::size_t initNext = 0;

    bool hangingUp() const {
        return phase == Phase::HangAbort || phase == Phase::HangDtr || phase == Phase::HangGuard ||
               phase == Phase::HangEscape || phase == Phase::HangAth;
    }
};

// Also false before a QCoreApplication exists, so every entry point fails with
// LINEERR_OPERATIONFAILED until then.
bool onUiThread() {
    QCoreApplication* a = QCoreApplication::instance();
    return a && QThread::currentThread() == a->thread();
}

void setDtr(int fd, bool on) {
    int bits = TIOCM_DTR;
    ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits); // a pseudo-terminal has no lines: ignored
}

// Writes what is left, waiting at most ms for the device to take it.
void drain(int fd, QByteArray& out, int ms) {
    // ms bounds the write loop; the output-queue wait below can take up to about ms again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!out.isEmpty()) {
        const ssize_t n = ::write(fd, out.constData(), size_t(out.size()));
        if (n > 0) {
            out.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) <= 0) break;
    }
    // Whatever could not be written in time is dropped.
    out.clear();
    // The driver's output queue is polled every 10 ms, at most ms/10 times: ms = 200 allows 20
    // checks, about 200 ms. An ioctl failure or an empty queue ends the wait.
    for (int i = 0; i < ms / 10; ++i) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
        ::usleep(10000);
    }
}

// The one instance comes from provider(). Applications, lines and calls are numbered from 1
// upward, and the counters only grow.
class Provider {
public:
    // Runs at static destruction. The Device objects are not deleted: only their descriptors are
    // closed and their lock files released.
    ~Provider() {
        // Qt is gone by now: only the descriptors are released.
        for (auto& [path, d] : devices) {
            if (d->fd >= 0) ::close(d->fd);
            d->lock.Release();
            (void)d.release();
        }
    }

    std::map<HLINEAPP, App> apps;
    std::map<HLINE, Line> lines;
    std::map<HCALL, Call> calls;
    // Keyed by port path, so lines opened through different modem keys that name the same port
    // share one Device.
    std::map<QString, std::unique_ptr<Device>> devices;
    HLINEAPP nextApp = 1;
    HLINE nextLine = 1;
    HCALL nextCall = 1;
    LONG nextRequest = 1;

    // Request ids stay in 1 to 0x7FFFFFFF and wrap from 0x7FFFFFFF back to 1, so an id is never 0
    // or negative, the values callers read as success or error.
    LONG newRequest() {
        const LONG r = nextRequest;
        nextRequest = nextRequest == 0x7FFFFFFF ? 1 : nextRequest + 1;
        return r;
    }
    Call* call(HCALL h) {
        auto it = calls.find(h);
        return it == calls.end() ? nullptr : &it->second;
    }
    Line* line(HLINE h) {
        auto it = lines.find(h);
        return it == lines.end() ? nullptr : &it->second;
    }
    // dev is the application's device id, an index into its own modem list; out-of-range ids give
    // null.
    const Modem* modem(HLINEAPP app, DWORD dev) {
        auto it = apps.find(app);
        if (it == apps.end() || dev >= it->second.modems.size()) return nullptr;
        return &it->second.modems[dev];
    }

    // Messages wait in the event loop; those of an application that has
    // shut down, and call states of a line it has closed, are dropped.
    void post(HLINEAPP app, HLINE filter, DWORD hDevice, DWORD msg, DWORD instance, DWORD p1, DWORD p2, DWORD p3) {
        // The queued invocation runs later in the application object's thread from the event loop,
        // never inside the API call that caused it. The arguments are captured by value.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=, this] {
                auto it = apps.find(app);
                if (it == apps.end()) return;
                // The checks run at delivery time: nothing reaches an application that has shut
                // down, and with a non-zero filter nothing reaches a line closed since the message
                // was queued.
                if (filter && !lines.count(filter)) return;
                const LINECALLBACK cb = it->second.callback;
                Guarded([&] { cb(hDevice, msg, instance, p1, p2, p3); });
            },
            Qt::QueuedConnection);
    }
    void postReply(HLINEAPP app, LONG request, LONG result) {
        // LINE_REPLY carries the request id in the first parameter and the result in the second;
        // it is never filtered by line.
        post(app, 0, 0, LINE_REPLY, 0, DWORD(request), DWORD(result), 0);
    }
    void reply(Call& c, LONG result) {
        // A call with no pending request has been answered already, or never had a request;
        // nothing is sent.
        if (!c.pendingReply) return;
        postReply(c.app, c.pendingReply, result);
        c.pendingReply = 0;
    }
    void setState(Call& c, DWORD state, DWORD detail = 0) {
        qCDebug(lcTapi) << "call" << c.id << "state" << CallStateName(state) << "detail" << Qt::hex << Qt::showbase
                        << detail;
        c.state = state;
        if (!c.line) return;
        Line* l = line(c.line);
        if (!l) return;
        post(c.app, c.line, c.id, LINE_CALLSTATE, l->instance, state, detail, 0);
    }

    // --- the device ---------------------------------------------------

    LONG openDevice(Device* d, const Modem& m) {
        // The order matters: UUCP lock, non-blocking open, terminal check, flock, TIOCEXCL, then
        // the settings. Each failure after the lock releases it before returning.
        const QByteArray p = QFile::encodeName(d->path);
        // Another program's lock is honoured before the device is touched.
        if (d->lock.Acquire(d->path) == UucpLock::InUse) {
            qCDebug(lcTapi).noquote() << d->path << "not opened: its lock file is held";
            return LINEERR_ALLOCATED;
        }
        // O_NONBLOCK keeps reads and writes from blocking the event loop; O_NOCTTY keeps the port
        // from becoming the controlling terminal.
        const int fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            qCDebug(lcTapi).noquote() << d->path << "not opened:" << std::strerror(e);
            d->lock.Release();
            // errno is mapped to an API error: a busy port gives ALLOCATED, a permission failure
            // RESOURCEUNAVAIL, and a missing path or device NODEVICE.
            switch (e) {
            case EBUSY: return LINEERR_ALLOCATED;
            case EACCES:
            case EPERM: return LINEERR_RESOURCEUNAVAIL;
            case ENOENT:
            case ENODEV:
            case ENXIO:
            case ENOTDIR:
            case EISDIR: return LINEERR_NODEVICE;
            default: return LINEERR_OPERATIONFAILED;
            }
        }
        termios t{};
        if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
            qCDebug(lcTapi).noquote() << d->path << "not opened: not a terminal";
            ::close(fd);
            d->lock.Release();
            return LINEERR_NODEVICE;
        }
        // An exclusive, non-blocking flock: EWOULDBLOCK means another process holds the port.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            qCDebug(lcTapi).noquote() << d->path << "not opened: another program holds it:" << std::strerror(e);
            ::close(fd);
            d->lock.Release();
            return e == EWOULDBLOCK ? LINEERR_ALLOCATED : LINEERR_OPERATIONFAILED;
        }
        ::ioctl(fd, TIOCEXCL);
        // The whole line, whatever the last program left: raw 8N1, RTS/CTS.
        ::cfmakeraw(&t);
        // Beyond cfmakeraw, this turns software flow control and input parity checks off.
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK);
        t.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
        // CLOCAL lets the port work without carrier; HUPCL drops the modem lines when the last
        // descriptor closes.
        t.c_cflag |= CS8 | CRTSCTS | CLOCAL | CREAD | HUPCL;
        // With VMIN and VTIME at 0, read() returns at once with whatever is waiting, possibly
        // nothing.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, m.speed);
        ::cfsetospeed(&t, m.speed);
        ::tcsetattr(fd, TCSANOW, &t);
        // Taken from the modem key that opened the port. A later line opened through another key
        // with the same port reuses them until the port is reopened.
        d->speed = m.speed;
        d->init = m.init;
        d->initialised = false;
        // DTR and RTS are raised, then both queues are flushed, so nothing left by an earlier user
        // is read as an answer.
        int bits = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd, TIOCMBIS, &bits);
        ::tcflush(fd, TCIOFLUSH);

        d->fd = fd;
        qCDebug(lcTapi).noquote() << d->path << "opened," << m.init.size() << "initialisation command(s) of its own";
        d->in.clear();
        d->out.clear();
        // The reader is enabled at once so an incoming RING is seen even with no call. The writer
        // stays off until a write returns EAGAIN.
        d->reader = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, d);
        QObject::connect(d->reader, &QSocketNotifier::activated, d, [this, d] { readable(d); });
        d->writer = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write, d);
        d->writer->setEnabled(false);
        QObject::connect(d->writer, &QSocketNotifier::activated, d, [this, d] { flush(d); });
        return 0;
    }

    // The path must be absolute. An existing Device is reused, and one whose descriptor was
    // released is reopened with this modem's settings. A new Device is stored only after it opens;
    // on failure the unique_ptr frees it.
    LONG acquire(const Modem& m, Device*& out) {
        const QString& path = m.port;
        if (path.isEmpty() || !path.startsWith(QLatin1Char('/'))) return LINEERR_NODEVICE;
        auto it = devices.find(path);
        if (it != devices.end()) {
            Device* d = it->second.get();
            if (d->fd < 0) {
                const LONG r = openDevice(d, m);
                if (r) return r;
            }
            out = d;
            return 0;
        }
        auto d = std::make_unique<Device>(path);
        const LONG r = openDevice(d.get(), m);
        if (r) return r;
        Device* raw = d.get();
        // The timers are connected only when the Device is created, since the same object is
        // reused across reopenings.
        QObject::connect(&raw->phaseTimer, &QTimer::timeout, raw, [this, raw] { phaseTimeout(raw); });
        QObject::connect(&raw->statusTimer, &QTimer::timeout, raw, [this, raw] { checkStatus(raw); });
        devices.emplace(path, std::move(d));
        out = raw;
        return 0;
    }

    // The Device object and its timers stay; only the descriptor, notifiers, lock and buffers go.
    void releaseFd(Device* d) {
        if (d->fd < 0) return;
        // This may run inside the notifiers' own signals.
        for (QSocketNotifier* n : {d->reader, d->writer}) {
            n->setEnabled(false);
            n->deleteLater();
        }
        d->reader = d->writer = nullptr;
        ::ioctl(d->fd, TIOCNXCL);
        ::close(d->fd);
        d->fd = -1;
        d->lock.Release();
        d->in.clear();
        d->out.clear();
    }

    // later = true when called from the device's own notifiers or timers; finishAll passes false
    // because nothing of the device is running then.
    void closeDevice(Device* d, bool later) {
        if (d->closing) return;
        d->closing = true;
        qCDebug(lcTapi).noquote() << d->path << "closed";
        // Pending output gets up to about 200 ms to reach the modem (plus the queue wait in drain)
        // before the descriptor closes.
        if (d->fd >= 0) drain(d->fd, d->out, 200);
        releaseFd(d);
        d->phaseTimer.stop();
        d->statusTimer.stop();
        auto it = devices.find(d->path);
        // The map entry is removed only if it holds this very object. release() comes first so the
        // map does not delete it; deletion happens just below.
        if (it != devices.end() && it->second.get() == d) {
            (void)it->second.release();
            devices.erase(it);
        }
        // Called from the device's own notifiers and timers: deleted once they return.
        if (later) d->deleteLater();
        else delete d;
    }

    void maybeClose(Device* d) {
        // The device closes only when no line is open, no call is active, no dial waits and no
        // hang-up runs; each of those paths calls this when its part ends.
        if (d->users == 0 && d->active == 0 && d->queued.empty() && !d->hangingUp()) closeDevice(d, true);
    }

    // Every change stops the phase timer and starts it again with the new phase's time-out. Idle,
    // Up and Connected have none.
    void setPhase(Device* d, Phase p) {
        if (d->phase != p)
            qCDebug(lcTapi).noquote() << d->path << "phase" << phaseName(d->phase) << "->" << phaseName(p);
        d->phase = p;
        d->phaseTimer.stop();
        // While Connected the reader is off, so data bytes are never parsed as result codes, and
        // the status timer polls for hang-up instead.
        if (d->reader) d->reader->setEnabled(p != Phase::Connected);
        if (p == Phase::Connected) d->statusTimer.start(tapiTimings().statusMs);
        else d->statusTimer.stop();
        const TapiTimings& t = tapiTimings();
        switch (p) {
        case Phase::Dialing:
        case Phase::Answering: d->phaseTimer.start(t.dialMs); break;
        case Phase::Ringing: d->phaseTimer.start(t.ringMs); break;
        case Phase::Init:
        case Phase::HangAbort:
        case Phase::HangAth: d->phaseTimer.start(t.commandMs); break;
        case Phase::HangDtr: d->phaseTimer.start(t.dtrDropMs); break;
        case Phase::HangGuard: d->phaseTimer.start(t.guardMs); break;
        case Phase::HangEscape: d->phaseTimer.start(t.guardMs + t.commandMs); break;
        default: break;
        }
    }

    // False when the device has gone (and has been dealt with).
    bool send(Device* d, const QByteArray& bytes) {
        // With no descriptor nothing is queued and false is returned.
        if (d->fd < 0) return false;
        qCDebug(lcTapi).noquote() << d->path << "->" << shown(bytes);
        d->out += bytes;
        return flush(d);
    }

    // Writes as much as write() takes. On EAGAIN the writer notifier finishes later. A zero-byte
    // write or any other error means the device is lost.
    bool flush(Device* d) {
        while (!d->out.isEmpty()) {
            const ssize_t n = ::write(d->fd, d->out.constData(), size_t(d->out.size()));
            if (n > 0) {
                d->out.remove(0, qsizetype(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                d->writer->setEnabled(true);
                return true;
            }
            lost(d);
            return false;
        }
        // The writer is null after releaseFd, hence the check.
        if (d->writer) d->writer->setEnabled(false);
        return true;
    }

    static bool hungUp(int fd) {
        pollfd p{fd, 0, 0};
        // No events are requested, yet poll still reports POLLHUP, POLLERR and POLLNVAL, with a
        // zero wait.
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
    }

    void readable(Device* d) {
        if (d->fd < 0) return;
        char buf[512];
        bool got = false;
        for (;;) {
            // Reading continues until EAGAIN. A read of 0 is treated as loss only when nothing
            // came in this round and the descriptor shows a hang-up.
            const ssize_t n = ::read(d->fd, buf, sizeof buf);
            if (n > 0) {
                d->in.append(buf, qsizetype(n));
                got = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if ((n == 0 && !got && hungUp(d->fd)) || (n < 0 && errno != EAGAIN)) {
                lost(d);
                return;
            }
            break;
        }
        // Answers are lines; the modem's echo of our commands is not one.
        for (;;) {
            // Either CR or LF ends a line, so CR LF yields one line and then an empty one, which
            // is skipped.
            qsizetype end = -1;
            for (qsizetype i = 0; i < d->in.size(); ++i)
                if (d->in[i] == '\r' || d->in[i] == '\n') {
                    end = i;
                    break;
                }
            if (end < 0) break;
            const QByteArray lineText = d->in.left(end).trimmed();
            d->in.remove(0, end + 1);
            if (lineText.isEmpty()) continue;
            // Lines that start with AT are taken as echo; the modem may still echo until the E0 in
            // kBaseInit takes effect.
            if (lineText.toUpper().startsWith("AT")) {
                qCDebug(lcTapi).noquote() << d->path << "<-" << shown(lineText) << "(echo)";
                continue;
            }
            qCDebug(lcTapi).noquote() << d->path << "<-" << shown(lineText);
            result(d, classify(lineText));
            // result() can release the descriptor (on loss or a failed call); releaseFd has then
            // cleared in, so parsing stops.
            if (d->fd < 0) return;
        }
        // More than 4096 bytes with no line end are dropped, so in cannot grow without bound.
        if (d->in.size() > 4096) d->in.clear();
    }

    // Polled while Connected, since the reader is disabled then.
    void checkStatus(Device* d) {
        if (d->fd >= 0 && hungUp(d->fd)) lost(d);
    }

    void endActive(Device* d) {
        d->active = 0;
        setPhase(d, Phase::Idle);
        maybeClose(d);
    }

    // Dispatches on the phase. Results in Up, Connected, HangDtr and HangGuard are ignored, as are
    // unexpected ones in Init, which then time out.
    void result(Device* d, Res r) {
        if (r == Res::None) return;
        Call* c = call(d->active);
        switch (d->phase) {
        case Phase::Init:
            // If the active call has gone, the device returns to Idle.
            if (!c) return endActive(d);
            if (r == Res::Ok) {
                ++d->initNext;
                nextInit(d, *c);
            } else if (r == Res::Error) {
                // The modem refuses its own initialisation: no dial follows.
                reply(*c, 0);
                setState(*c, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL);
                giveUp(d, *c, false);
            }
            break;
        case Phase::Dialing:
            if (!c) return endActive(d);
            switch (r) {
            // The dial command ends in ";", so OK means the number was dialled and the modem stays
            // in command mode: the call proceeds with no phase time-out.
            case Res::Ok:
                reply(*c, 0);
                setState(*c, LINECALLSTATE_PROCEEDING);
                setPhase(d, Phase::Up);
                break;
            case Res::Connect:
                reply(*c, 0);
                // dataMode makes a later hang-up drop DTR and try the escape.
                c->dataMode = true;
                setState(*c, LINECALLSTATE_CONNECTED);
                setPhase(d, Phase::Connected);
                break;
            case Res::Busy:
                reply(*c, 0);
                setState(*c, LINECALLSTATE_BUSY);
                giveUp(d, *c, false);
                break;
            case Res::NoCarrier:
            case Res::NoDialtone:
            case Res::NoAnswer:
            case Res::Error:
                reply(*c, 0);
                setState(*c, LINECALLSTATE_DISCONNECTED,
                         r == Res::NoDialtone ? LINEDISCONNECTMODE_NODIALTONE
                         : r == Res::NoAnswer ? LINEDISCONNECTMODE_NOANSWER
                         : r == Res::Error    ? LINEDISCONNECTMODE_UNAVAIL
                                              : LINEDISCONNECTMODE_NORMAL);
                giveUp(d, *c, false);
                break;
            default: break;
            }
            break;
        case Phase::Answering:
            if (!c) return endActive(d);
            // OK counts as a connected call too; only CONNECT marks a data connection.
            if (r == Res::Connect || r == Res::Ok) {
                reply(*c, 0);
                c->dataMode = r == Res::Connect;
                setState(*c, LINECALLSTATE_CONNECTED);
                setPhase(d, Phase::Connected);
            } else if (r != Res::Ring) {
                reply(*c, 0);
                setState(*c, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
                c->dataMode = false; // the modem said it is not online
                giveUp(d, *c, false);
            }
            break;
        case Phase::Idle:
            // An unsolicited RING offers an incoming call to the owner line.
            if (r == Res::Ring) offer(d);
            break;
        case Phase::Ringing:
            // Each RING restarts the ring timer; once rings stop, the time-out returns the offered
            // call to IDLE.
            if (r == Res::Ring) d->phaseTimer.start(tapiTimings().ringMs);
            break;
        case Phase::HangAbort:
            // Any answer to the CR except RING means the dial has stopped.
            if (r != Res::Ring) nextHangStep(d);
            break;
        case Phase::HangEscape:
            // OK: back in command mode; NO CARRIER: the connection is gone anyway.
            if (r != Res::Ring && r != Res::Connect) nextHangStep(d);
            break;
        case Phase::HangAth:
            // Any answer to ATH except RING ends the hang-up.
            if (r != Res::Ring) finishHangup(d);
            break;
        default: break;
        }
    }

    void phaseTimeout(Device* d) {
        qCDebug(lcTapi).noquote() << d->path << "time-out in phase" << phaseName(d->phase);
        Call* c = call(d->active);
        switch (d->phase) {
        case Phase::Init:
        case Phase::Dialing:
            // The modem never answered: the call fails and is gone; the modem
            // may still be dialing, or be off-hook.
            if (!c) return endActive(d);
            reply(*c, LINEERR_OPERATIONFAILED);
            // The call is erased at once, so finishHangup later finds no active call to update.
            calls.erase(c->id);
            d->active = 0;
            d->releaseAfter = true;
            // The abort step is used only when the dial was already sent; a time-out in Init never
            // reached ATDT.
            startHangup(d, d->phase == Phase::Dialing, false);
            break;
        case Phase::Answering:
            if (!c) return endActive(d);
            reply(*c, LINEERR_OPERATIONFAILED);
            setState(*c, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL);
            // Its CONNECT may be what was lost: it may be online.
            giveUp(d, *c, true);
            break;
        case Phase::Ringing:
            if (c) setState(*c, LINECALLSTATE_IDLE);
            endActive(d);
            break;
        case Phase::HangAbort: nextHangStep(d); break;
        case Phase::HangDtr:
            // DTR comes back up when its drop time ends, before the next step.
            if (d->fd >= 0) setDtr(d->fd, true);
            nextHangStep(d);
            break;
        case Phase::HangGuard:
            // Silence before: now the escape, and silence after it.
            setPhase(d, Phase::HangEscape);
            send(d, "+++");
            break;
        case Phase::HangEscape: nextHangStep(d); break;
        case Phase::HangAth: finishHangup(d); break;
        default: break;
        }
    }

    // Only a live line with owner privilege gets the call. With several, the one with the largest
    // handle wins, since the map is iterated in order. dataMode starts true so hanging up an
    // answered call uses DTR and the escape.
    void offer(Device* d) {
        if (d->active) return;
        HLINE owner = 0;
        for (auto& [h, l] : lines)
            if (l.device == d && !l.dead && (l.privileges & LINECALLPRIVILEGE_OWNER)) owner = h;
        if (!owner) return;
        Call c;
        c.id = nextCall++;
        c.app = lines[owner].app;
        c.line = owner;
        c.device = d;
        c.dataMode = true;
        calls[c.id] = c;
        d->active = c.id;
        setPhase(d, Phase::Ringing);
        setState(calls[c.id], LINECALLSTATE_OFFERING);
    }

    // A call that vanished before its queued turn lets the device close if it is otherwise unused.
    void startDial(Device* d, HCALL id) {
        Call* c = call(id);
        if (!c) return maybeClose(d);
        d->active = id;
        // Passthrough sends no commands: the call is connected at once and the application drives
        // the port itself.
        if (c->passthrough) {
            reply(*c, 0);
            setState(*c, LINECALLSTATE_CONNECTED);
            setPhase(d, Phase::Connected);
            return;
        }
        ::tcflush(d->fd, TCIFLUSH);
        d->in.clear();
        if (!d->initialised) {
            d->initNext = 0;
            return nextInit(d, *c);
        }
        dial(d, *c);
    }

    // The layer's own settings first, so that every answer is understood,
    // then the modem key's commands.
    void nextInit(Device* d, Call& c) {
        // With two key commands, total = 3: initNext 0 sends ATE0Q0V1, 1 and 2 send the key's
        // commands, and 3 dials. Each step moves on only after an OK.
        const std::size_t total = 1 + d->init.size();
        if (d->initNext >= total) {
            d->initialised = true;
            return dial(d, c);
        }
        setPhase(d, Phase::Init);
        send(d, (d->initNext == 0 ? kBaseInit : d->init[d->initNext - 1]) + "\r");
    }

    void dial(Device* d, Call& c) {
        setPhase(d, Phase::Dialing);
        // For example, the dial string 123 is sent as ATDT123; followed by CR.
        send(d, QByteArray("ATDT") + QByteArray::fromStdString(c.dial) + ";\r");
    }

    // A dial or answer that failed or was given up: the modem is put
    // on-hook and the device let go (its lines close) unless another dial
    // waits for it. A time-out leaves the call's fate unknown: the dial is
    // broken off first.
    void giveUp(Device* d, Call& c, bool mayStillRun) {
        // Marks the device for release once on-hook; finishHangup cancels that if another dial is
        // queued.
        d->releaseAfter = true;
        startHangup(d, mayStillRun, c.dataMode || c.passthrough);
    }

    // A drop request is recorded even when a hang-up is already running; all are answered in
    // finishHangup.
    void beginHangup(Device* d, Call& c, std::optional<std::pair<HLINEAPP, LONG>> drop) {
        if (drop) d->dropReplies.push_back(*drop);
        if (d->hangingUp()) return;
        // A make-call or answer still waiting for the modem ends here.
        reply(c, 0);
        // The abort step is needed only while a dial or answer may still be running.
        startHangup(d, d->phase == Phase::Dialing || d->phase == Phase::Answering, c.dataMode || c.passthrough);
    }

    // abort: a dial or answer may still run; online: the modem may be in a
    // data connection, where commands are data.
    void startHangup(Device* d, bool abort, bool online) {
        // Each flag is one step still to do; nextHangStep takes them in order.
        d->abortStep = abort;
        d->dtrStep = online;
        d->escapeStep = online;
        nextHangStep(d);
    }

    static bool carrierMayBeUp(int fd) {
        int bits = 0;
        // A device without modem lines (a pseudo-terminal) tells nothing.
        if (::ioctl(fd, TIOCMGET, &bits) != 0) return true;
        return (bits & TIOCM_CAR) != 0;
    }

    void nextHangStep(Device* d) {
        // Without a descriptor nothing can be sent; the hang-up ends at once.
        if (d->fd < 0) return finishHangup(d);
        if (d->abortStep) {
            // Any character ends a dial in progress; the modem answers it (an
            // answer to the dial already on its way counts as well).
            d->abortStep = false;
            qCDebug(lcTapi).noquote() << d->path << "hang-up: breaking off the dial";
            setPhase(d, Phase::HangAbort);
            send(d, "\r");
            return;
        }
        if (d->dtrStep) {
            // A data connection ends when DTR drops.
            d->dtrStep = false;
            qCDebug(lcTapi).noquote() << d->path << "hang-up: dropping DTR";
            setDtr(d->fd, false);
            setPhase(d, Phase::HangDtr);
            return;
        }
        if (d->escapeStep) {
            // A modem that ignores DTR is still online: it takes commands
            // again after "+++" framed by silence.
            d->escapeStep = false;
            // The escape is skipped when DCD shows no carrier.
            if (carrierMayBeUp(d->fd)) {
                qCDebug(lcTapi).noquote() << d->path << "hang-up: the carrier may be up, escaping with +++";
                setPhase(d, Phase::HangGuard);
                return;
            }
            qCDebug(lcTapi).noquote() << d->path << "hang-up: no carrier, no escape";
        }
        qCDebug(lcTapi).noquote() << d->path << "hang-up: ATH";
        ::tcflush(d->fd, TCIFLUSH);
        d->in.clear();
        setPhase(d, Phase::HangAth);
        send(d, "ATH\r");
    }

    void finishHangup(Device* d) {
        // An active call that still has a line goes IDLE for the application to deallocate; one
        // whose line is gone is erased.
        if (Call* c = call(d->active)) {
            if (c->line) setState(*c, LINECALLSTATE_IDLE);
            else calls.erase(c->id);
        }
        d->active = 0;
        for (const auto& [app, req] : d->dropReplies) postReply(app, req, 0);
        d->dropReplies.clear();
        setPhase(d, Phase::Idle);
        // Only the first queued dial starts, on the same open device, and the release is cancelled
        // because that dial needs the port.
        if (!d->queued.empty() && d->fd >= 0) {
            d->releaseAfter = false;
            const HCALL next = d->queued.front();
            d->queued.erase(d->queued.begin());
            return startDial(d, next);
        }
        // Reached only with an empty queue or no descriptor; any queued dial then fails.
        failQueued(d);
        if (d->releaseAfter) {
            d->releaseAfter = false;
            release(d);
        }
        maybeClose(d);
    }

    // After a failed dial the device is given back to the system: its lines
    // close, and another program may take it.
    void release(Device* d) {
        // Lines are marked dead and sent LINE_CLOSE filtered by their handle, so a line the
        // application closes first gets nothing. The Device stays in the map while lines remain.
        qCDebug(lcTapi).noquote() << d->path << "given back after a failed call: its lines close";
        for (auto& [h, l] : lines)
            if (l.device == d && !l.dead) {
                l.dead = true;
                post(l.app, h, h, LINE_CLOSE, l.instance, 0, 0, 0);
            }
        releaseFd(d);
    }

    void failQueued(Device* d) {
        // Each queued make-call is answered with OPERATIONFAILED and its call erased.
        for (HCALL q : d->queued)
            if (Call* c = call(q)) {
                reply(*c, LINEERR_OPERATIONFAILED);
                calls.erase(q);
            }
        d->queued.clear();
    }

    // The device has gone: its call is disconnected and its lines closed.
    void lost(Device* d) {
        // Returns at once when the descriptor is already gone, so loss is handled only once.
        if (d->fd < 0) return;
        qCDebug(lcTapi).noquote() << d->path << "has gone";
        // Released first, so every later send returns false and only the bookkeeping runs.
        releaseFd(d);
        if (d->hangingUp()) {
            finishHangup(d);
        } else if (Call* c = call(d->active)) {
            reply(*c, LINEERR_OPERATIONFAILED);
            setState(*c, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL);
            if (!c->line) calls.erase(c->id);
            d->active = 0;
        }
        failQueued(d);
        setPhase(d, Phase::Idle);
        for (auto& [h, l] : lines)
            if (l.device == d && !l.dead) {
                l.dead = true;
                // Posted with no line filter, unlike release(): delivery depends only on the
                // application still being registered.
                post(l.app, 0, h, LINE_CLOSE, l.instance, 0, 0, 0);
            }
        maybeClose(d);
    }

    // With no application left nothing waits for the modem: it is told to
    // hang up now and the devices are closed.
    void finishAll() {
        // Pointers are copied first because closeDevice erases entries from devices.
        std::vector<Device*> all;
        for (auto& [p, d] : devices) all.push_back(d.get());
        for (Device* d : all) {
            // A device in a call gets a CR to break off a dial, DTR raised again if it had been
            // dropped, then ATH. closeDevice's drain writes them out before the descriptor closes.
            if (d->fd >= 0 && d->active && d->phase != Phase::HangAth && d->phase != Phase::Idle) {
                if (d->phase == Phase::Dialing || d->phase == Phase::Answering || d->phase == Phase::HangAbort)
                    d->out += "\r";
                if (d->phase == Phase::Connected || d->phase == Phase::HangDtr) setDtr(d->fd, true);
                d->out += "ATH\r";
            }
            closeDevice(d, false);
        }
        // No application is left to be told, so every call is simply forgotten.
        calls.clear();
    }

    void closeLine(HLINE h) {
        Line* l = line(h);
        if (!l) return;
        Device* d = l->device;
        // The ids are collected first because calls are erased inside the loop.
        std::vector<HCALL> mine;
        for (auto& [id, c] : calls)
            if (c.line == h) mine.push_back(id);
        for (HCALL id : mine) {
            Call* c = call(id);
            if (!c) continue;
            auto q = std::find(d->queued.begin(), d->queued.end(), id);
            if (d->active == id && d->phase != Phase::Idle) {
                c->line = 0; // no more call states: the line is gone
                // An offered call is simply dropped; any other active call is hung up, and
                // finishHangup erases it since its line is 0.
                if (d->phase == Phase::Ringing) {
                    calls.erase(id);
                    d->active = 0;
                    setPhase(d, Phase::Idle);
                } else {
                    beginHangup(d, *c, std::nullopt);
                }
            } else if (q != d->queued.end()) {
                // A queued dial is removed, and its make-call request is answered with 0.
                d->queued.erase(q);
                reply(*c, 0);
                calls.erase(id);
            } else {
                calls.erase(id);
            }
        }
        lines.erase(h);
        // The line is erased before users drops, so maybeClose sees the final count.
        --d->users;
        maybeClose(d);
    }
};

Provider& provider() {
    // The categories first: they must outlive the provider, whose end releases lock files.
    (void)lcTapi();
    (void)lcSerial();
    static Provider p;
    return p;
}

// The commands of one initialisation string: "<cr>" (or a line break) ends
// each; "AT" is added where it is missing. Only printable ASCII reaches the
// modem: a command holding anything else is left out.
void addCommands(const QString& text, std::vector<QByteArray>& out) {
    QString t = text;
    // <cr> and <lf> match in any case. For example, "ATZ<cr>&F<CR>" gives "ATZ" and "AT&F".
    t.replace(QStringLiteral("<cr>"), QStringLiteral("\r"), Qt::CaseInsensitive);
    t.replace(QStringLiteral("<lf>"), QStringLiteral("\n"), Qt::CaseInsensitive);
    for (QString part : t.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty()) continue;
        bool printable = true;
        // A single character outside 0x20 to 0x7E drops the whole command.
        for (QChar c : part) printable = printable && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        if (!printable) continue;
        QByteArray cmd = part.toLatin1();
        // The AT test is case-blind, but the command keeps its own case: "atz" stays "atz".
        if (!cmd.toUpper().startsWith("AT")) cmd.prepend("AT");
        out.push_back(cmd);
    }
}

// Only exact standard rates match: 56000 falls back to kDefaultSpeed.
speed_t speedFor(long bps) {
    static const std::pair<long, speed_t> speeds[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [n, s] : speeds)
        if (n == bps) return s;
    return kDefaultSpeed;
}

// The port speed of a modem key: a number, or a number as text.
speed_t readSpeed(const TRegistry& r) {
    const QString name = QStringLiteral("MaximumPortSpeed");
    switch (r.GetDataType(name)) {
    // The integer is read as unsigned 32 bits, so a negative value becomes a large rate that
    // matches no entry.
    case rdInteger: return speedFor(long(std::uint32_t(r.ReadInteger(name))));
    case rdString:
    case rdExpandString: {
        bool ok = false;
        // The text is trimmed first: " 57600 " gives 57600; non-numeric text gives the default.
        const long v = r.ReadString(name).trimmed().toLong(&ok);
        return ok ? speedFor(v) : kDefaultSpeed;
    }
    default: return kDefaultSpeed;
    }
}

// Commands from the Init subkey come first, then those of UserInit.
std::vector<QByteArray> readInit(const QString& keyPath, const TRegistry& key) {
    std::vector<QByteArray> out;
    TRegistry init;
    init.RootKey = HKEY_LOCAL_MACHINE;
    if (init.OpenKeyReadOnly(keyPath + QStringLiteral("\\Init"))) {
        std::vector<std::pair<qulonglong, QString>> numbered;
        for (const QString& v : init.GetValueNames()) {
            bool ok = false;
            const qulonglong n = v.toULongLong(&ok);
            // A name must parse as a number and start with a digit, so names such as "+1" are
            // skipped.
            if (ok && !v.isEmpty() && v.at(0).isDigit()) numbered.emplace_back(n, v);
        }
        // Pairs sort by number and then by name: "1", "2", "10" run in that order, where a text
        // sort would put "10" before "2".
        std::sort(numbered.begin(), numbered.end());
        for (const auto& [n, v] : numbered) {
            const TRegDataType t = init.GetDataType(v);
            if (t == rdString || t == rdExpandString) addCommands(init.ReadString(v), out);
        }
    }
    const QString user = QStringLiteral("UserInit");
    const TRegDataType t = key.GetDataType(user);
    if (t == rdString || t == rdExpandString) addCommands(key.ReadString(user), out);
    return out;
}

// Subkeys are kept only when every character is a digit, sorted by value, with equal values ("1",
// "01") ordered as text. A subkey that fails to open still adds an empty Modem, keeping device ids
// in step with the sorted names; its empty port makes acquire fail with NODEVICE.
std::vector<Modem> readModems() {
    std::vector<Modem> out;
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (!reg.OpenKeyReadOnly(kModemKey)) return out;
    QStringList names;
    for (const QString& n : reg.GetKeyNames()) {
        bool digits = !n.isEmpty();
        for (QChar c : n) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits) names << n;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const qulonglong x = a.toULongLong(), y = b.toULongLong();
        return x != y ? x < y : a < b;
    });
    for (const QString& n : names) {
        TRegistry r;
        r.RootKey = HKEY_LOCAL_MACHINE;
        Modem m;
        if (r.OpenKeyReadOnly(kModemKey + QLatin1Char('\\') + n)) {
            auto isText = [&](const QString& v) {
                const TRegDataType t = r.GetDataType(v);
                return t == rdString || t == rdExpandString;
            };
            if (isText(QStringLiteral("FriendlyName"))) {
                m.named = true;
                m.name = toCp1250(r.ReadString(QStringLiteral("FriendlyName")));
            }
            if (isText(QStringLiteral("AttachedTo"))) m.port = r.ReadString(QStringLiteral("AttachedTo")).trimmed();
            m.speed = readSpeed(r);
            m.init = readInit(kModemKey + QLatin1Char('\\') + n, r);
        }
        out.push_back(std::move(m));
    }
    return out;
}

// Both bounds are inclusive.
bool versionOk(DWORD v) { return v >= TAPI_LOWEST_VERSION && v <= TAPI_HIGHEST_VERSION; }

} // namespace

// States not listed here are named "other".
const char* CallStateName(DWORD state) {
    switch (state) {
    case LINECALLSTATE_IDLE: return "IDLE";
    case LINECALLSTATE_OFFERING: return "OFFERING";
    case LINECALLSTATE_BUSY: return "BUSY";
    case LINECALLSTATE_CONNECTED: return "CONNECTED";
    case LINECALLSTATE_PROCEEDING: return "PROCEEDING";
    case LINECALLSTATE_DISCONNECTED: return "DISCONNECTED";
    default: return "other";
    }
}

// True when at least one character is dialable and every other character is a separator. "(555)
// 123-4567" passes; "123x" and the empty string do not.
bool IsDialableAddress(const Bytes& address) {
    bool any = false;
    for (char c : address) {
        if (isDialable(c)) any = true;
        else if (!isFormatting(c)) return false;
    }
    return any;
}

// Separators are dropped and lower-case letters raised: "(0)12-ab" becomes "012AB".
Bytes DialString(const Bytes& address) {
    Bytes out;
    for (char c : address)
        if (isDialable(c)) out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return out;
}

// The 4 counts "ATDT" ahead of the cleaned dial string.
bool DialCommandFits(const Bytes& address) { return 4 + DialString(address).size() <= kMaxCommandLine; }

// The modem list is read again at each registration. A registry exception returns INIFILECORRUPT
// and registers nothing.
LONG lineInitialize(HLINEAPP* lphLineApp, HINSTANCE, LINECALLBACK lpfnCallback, const char* lpszAppName,
                    DWORD* lpdwNumDevs) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    if (!lphLineApp || !lpfnCallback || !lpdwNumDevs) return LINEERR_INVALPOINTER;
    App a;
    try {
        a.modems = readModems();
    } catch (const Exception& e) {
        qCDebug(lcTapi) << "the modem list cannot be read:" << e.Message;
        return LINEERR_INIFILECORRUPT;
    }
    a.callback = lpfnCallback;
    // A null application name is kept as an empty one.
    a.name = lpszAppName ? Bytes(lpszAppName) : Bytes();
    Provider& p = provider();
    const HLINEAPP h = p.nextApp++;
    *lpdwNumDevs = DWORD(a.modems.size());
    qCDebug(lcTapi) << "application" << h << "registered," << a.modems.size() << "modem(s)";
    p.apps.emplace(h, std::move(a));
    *lphLineApp = h;
    return 0;
}

// Each of the application's lines is closed (hanging up its calls); when the last application
// leaves, finishAll closes every device at once.
LONG lineShutdown(HLINEAPP hLineApp) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    if (!p.apps.count(hLineApp)) return LINEERR_INVALAPPHANDLE;
    std::vector<HLINE> mine;
    for (auto& [h, l] : p.lines)
        if (l.app == hLineApp) mine.push_back(h);
    for (HLINE h : mine) p.closeLine(h);
    p.apps.erase(hLineApp);
    if (p.apps.empty()) p.finishAll();
    return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD lo, DWORD hi, DWORD* lpdwAPIVersion,
                             LINEEXTENSIONID* lpExtensionID) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    if (!p.apps.count(hLineApp)) return LINEERR_INVALAPPHANDLE;
    if (!p.modem(hLineApp, dwDeviceID)) return LINEERR_BADDEVICEID;
    if (!lpdwAPIVersion || !lpExtensionID) return LINEERR_INVALPOINTER;
    // Accepted when the caller's range overlaps the supported one; the reply is hi, capped at
    // TAPI_HIGHEST_VERSION.
    if (lo > hi || hi < TAPI_LOWEST_VERSION || lo > TAPI_HIGHEST_VERSION) return LINEERR_INCOMPATIBLEAPIVERSION;
    *lpdwAPIVersion = std::min(hi, TAPI_HIGHEST_VERSION);
    *lpExtensionID = LINEEXTENSIONID{};
    return 0;
}

// The caller sets dwTotalSize. The fixed part is zeroed and filled in; the name follows it with
// its NUL only if it fits. dwNeededSize always reports the full size, so a caller can retry with a
// larger buffer. For example, a name of 5 bytes needs sizeof(LINEDEVCAPS) + 6.
LONG lineGetDevCaps(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion, DWORD dwExtVersion, LINEDEVCAPS* caps) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    if (!p.apps.count(hLineApp)) return LINEERR_INVALAPPHANDLE;
    const Modem* m = p.modem(hLineApp, dwDeviceID);
    if (!m) return LINEERR_BADDEVICEID;
    if (!versionOk(dwAPIVersion)) return LINEERR_INCOMPATIBLEAPIVERSION;
    if (dwExtVersion != 0) return LINEERR_INCOMPATIBLEEXTVERSION;
    if (!caps) return LINEERR_INVALPOINTER;
    const DWORD total = caps->dwTotalSize;
    if (total < sizeof(LINEDEVCAPS)) return LINEERR_STRUCTURETOOSMALL;
    std::memset(caps, 0, sizeof(LINEDEVCAPS));
    caps->dwTotalSize = total;
    caps->dwPermanentLineID = dwDeviceID;
    caps->dwStringFormat = STRINGFORMAT_ASCII;
    caps->dwNumAddresses = 1;
    caps->dwBearerModes = LINEBEARERMODE_VOICE | LINEBEARERMODE_PASSTHROUGH;
    caps->dwMaxRate = 115200;
    caps->dwMediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM;
    caps->dwLineFeatures = LINEFEATURE_MAKECALL;
    DWORD needed = sizeof(LINEDEVCAPS);
    DWORD used = needed;
    if (m->named) {
        const DWORD size = DWORD(m->name.size() + 1);
        needed += size;
        if (needed <= total) {
            char* at = reinterpret_cast<char*>(caps) + sizeof(LINEDEVCAPS);
            std::memcpy(at, m->name.c_str(), size);
            caps->dwLineNameOffset = sizeof(LINEDEVCAPS);
            caps->dwLineNameSize = size;
            used = needed;
        }
    }
    caps->dwNeededSize = needed;
    caps->dwUsedSize = used;
    return 0;
}

LONG lineOpen(HLINEAPP hLineApp, DWORD dwDeviceID, HLINE* lphLine, DWORD dwAPIVersion, DWORD dwExtVersion,
              DWORD dwCallbackInstance, DWORD dwPrivileges, DWORD dwMediaModes, const LINECALLPARAMS*) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    if (!p.apps.count(hLineApp)) return LINEERR_INVALAPPHANDLE;
    const Modem* m = p.modem(hLineApp, dwDeviceID);
    if (!m) return LINEERR_BADDEVICEID;
    if (!lphLine) return LINEERR_INVALPOINTER;
    if (!versionOk(dwAPIVersion)) return LINEERR_INCOMPATIBLEAPIVERSION;
    if (dwExtVersion != 0) return LINEERR_INCOMPATIBLEEXTVERSION;
    const DWORD allPriv = LINECALLPRIVILEGE_NONE | LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;
    // Allowed: NONE on its own, or MONITOR and OWNER in any mix. Zero, unknown bits, or NONE
    // combined with another bit are refused.
    if (dwPrivileges == 0 || (dwPrivileges & ~allPriv) ||
        ((dwPrivileges & LINECALLPRIVILEGE_NONE) && dwPrivileges != LINECALLPRIVILEGE_NONE))
        return LINEERR_INVALCALLPRIVILEGE;
    const DWORD media = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM;
    // An owner line needs media modes, and only the two supported ones.
    if ((dwPrivileges & LINECALLPRIVILEGE_OWNER) && (dwMediaModes == 0 || (dwMediaModes & ~media)))
        return LINEERR_INVALMEDIAMODE;
    Device* d = nullptr;
    // The first line on a port opens it; later lines reuse the open device.
    if (const LONG r = p.acquire(*m, d)) return r;
    const HLINE h = p.nextLine++;
    Line l;
    l.app = hLineApp;
    l.instance = dwCallbackInstance;
    l.privileges = dwPrivileges;
    l.device = d;
    p.lines.emplace(h, l);
    ++d->users;
    *lphLine = h;
    return 0;
}

LONG lineClose(HLINE hLine) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    if (!p.line(hLine)) return LINEERR_INVALLINEHANDLE;
    p.closeLine(hLine);
    return 0;
}

LONG lineGetAddressStatus(HLINE hLine, DWORD dwAddressID, LINEADDRESSSTATUS* st) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    Line* l = p.line(hLine);
    if (!l) return LINEERR_INVALLINEHANDLE;
    if (dwAddressID != 0) return LINEERR_INVALADDRESSID;
    if (!st) return LINEERR_INVALPOINTER;
    const DWORD total = st->dwTotalSize;
    if (total < sizeof(LINEADDRESSSTATUS)) return LINEERR_STRUCTURETOOSMALL;
    std::memset(st, 0, sizeof(LINEADDRESSSTATUS));
    st->dwTotalSize = total;
    st->dwNeededSize = st->dwUsedSize = sizeof(LINEADDRESSSTATUS);
    Device* d = l->device;
    st->dwNumInUse = 1;
    st->dwNumActiveCalls = d->active ? 1 : 0;
    // The one address takes one call at a time.
    if (!l->dead && d->fd >= 0 && !d->active && d->queued.empty()) st->dwAddressFeatures = LINEADDRFEATURE_MAKECALL;
    return 0;
}

// Returns a positive request id on success; the outcome follows as LINE_REPLY. Voice needs a
// dialable address, passthrough none. Without params the call is voice with data-modem media.
LONG lineMakeCall(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress, DWORD, const LINECALLPARAMS* params) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    Line* l = p.line(hLine);
    if (!l || l->dead) return LINEERR_INVALLINEHANDLE;
    if (!lphCall) return LINEERR_INVALPOINTER;
    DWORD bearer = LINEBEARERMODE_VOICE;
    DWORD media = LINEMEDIAMODE_DATAMODEM;
    if (params) {
        if (params->dwTotalSize < sizeof(LINECALLPARAMS)) return LINEERR_INVALCALLPARAMS;
        if (params->dwBearerMode) bearer = params->dwBearerMode;
        if (params->dwMediaMode) media = params->dwMediaMode;
    }
    if (bearer != LINEBEARERMODE_VOICE && bearer != LINEBEARERMODE_PASSTHROUGH) return LINEERR_INVALBEARERMODE;
    if (media & ~(LINEMEDIAMODE_DATAMODEM | LINEMEDIAMODE_INTERACTIVEVOICE)) return LINEERR_INVALMEDIAMODE;
    Bytes dial;
    if (bearer == LINEBEARERMODE_VOICE) {
        if (!lpszDestAddress) return LINEERR_INVALADDRESS;
        const Bytes address(lpszDestAddress);
        if (!IsDialableAddress(address) || !DialCommandFits(address)) return LINEERR_INVALADDRESS;
        dial = DialString(address);
    }
    Device* d = l->device;
    if (d->fd < 0) return LINEERR_NODEVICE;
    // During a hang-up the new call waits in the queue, and only one call may wait.
    const bool wait = d->hangingUp();
    if ((d->active && !wait) || !d->queued.empty()) return LINEERR_CALLUNAVAIL;
    Call c;
    c.id = p.nextCall++;
    c.app = l->app;
    c.line = hLine;
    c.device = d;
    c.passthrough = bearer == LINEBEARERMODE_PASSTHROUGH;
    c.dataMode = c.passthrough;
    c.dial = dial;
    c.pendingReply = p.newRequest();
    const LONG request = c.pendingReply;
    p.calls.emplace(c.id, c);
    *lphCall = c.id;
    if (wait) d->queued.push_back(c.id);
    else p.startDial(d, c.id);
    return request;
}

// Works only on the offered call while the device rings. The request is answered on CONNECT or OK,
// on failure, or on time-out.
LONG lineAnswer(HCALL hCall, const char*, DWORD) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    Call* c = p.call(hCall);
    if (!c) return LINEERR_INVALCALLHANDLE;
    Device* d = c->device;
    if (d->active != hCall || d->phase != Phase::Ringing || c->state != LINECALLSTATE_OFFERING)
        return LINEERR_INVALCALLSTATE;
    c->pendingReply = p.newRequest();
    const LONG request = c->pendingReply;
    p.setPhase(d, Phase::Answering);
    p.send(d, "ATA\r");
    return request;
}

LONG lineDrop(HCALL hCall, const char*, DWORD) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    Call* c = p.call(hCall);
    if (!c) return LINEERR_INVALCALLHANDLE;
    // An idle call has nothing left to drop.
    if (c->state == LINECALLSTATE_IDLE) return LINEERR_INVALCALLSTATE;
    const LONG request = p.newRequest();
    Device* d = c->device;
    auto q = std::find(d->queued.begin(), d->queued.end(), hCall);
    // A ringing offered call goes IDLE at once. An active call on an open device starts the staged
    // hang-up and is answered when it ends. Otherwise (queued, or the port gone) the call goes
    // IDLE at once, with any pending make-call answered with 0.
    if (d->active == hCall && d->phase == Phase::Ringing) {
        d->active = 0;
        p.setPhase(d, Phase::Idle);
        p.setState(*c, LINECALLSTATE_IDLE);
        p.postReply(c->app, request, 0);
    } else if (d->active == hCall && d->fd >= 0) {
        p.beginHangup(d, *c, std::make_pair(c->app, request));
    } else {
        if (q != d->queued.end()) d->queued.erase(q);
        p.reply(*c, 0);
        p.setState(*c, LINECALLSTATE_IDLE);
        p.postReply(c->app, request, 0);
    }
    return request;
}

LONG lineDeallocateCall(HCALL hCall) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    Call* c = p.call(hCall);
    if (!c) return LINEERR_INVALCALLHANDLE;
    // Only an idle call that is not the device's active call can be freed.
    if (c->state != LINECALLSTATE_IDLE || c->device->active == hCall) return LINEERR_INVALCALLSTATE;
    p.calls.erase(hCall);
    return 0;
}

// Only the class comm/datamodem is served, matched case-blind. The result is a binary string: a
// HANDLE followed by the port path and its NUL.
LONG lineGetID(HLINE hLine, DWORD dwAddressID, HCALL hCall, DWORD dwSelect, VARSTRING* id, const char* cls) {
    if (!onUiThread()) return LINEERR_OPERATIONFAILED;
    Provider& p = provider();
    if (!id || !cls) return LINEERR_INVALPOINTER;
    Device* d = nullptr;
    switch (dwSelect) {
    case LINECALLSELECT_CALL: {
        Call* c = p.call(hCall);
        if (!c) return LINEERR_INVALCALLHANDLE;
        d = c->device;
        break;
    }
    case LINECALLSELECT_ADDRESS:
        if (dwAddressID != 0) return LINEERR_INVALADDRESSID;
        [[fallthrough]];
    case LINECALLSELECT_LINE: {
        Line* l = p.line(hLine);
        if (!l) return LINEERR_INVALLINEHANDLE;
        d = l->device;
        break;
    }
    default: return LINEERR_INVALCALLSELECT;
    }
    if (::strcasecmp(cls, "comm/datamodem") != 0) return LINEERR_INVALDEVICECLASS;
    const DWORD total = id->dwTotalSize;
    if (total < sizeof(VARSTRING)) return LINEERR_STRUCTURETOOSMALL;
    std::memset(id, 0, sizeof(VARSTRING));
    id->dwTotalSize = total;
    id->dwStringFormat = STRINGFORMAT_BINARY;
    const QByteArray name = QFile::encodeName(d->path);
    const DWORD size = DWORD(sizeof(HANDLE) + name.size() + 1);
    // For the path /dev/ttyS0 (10 bytes), size is sizeof(HANDLE) + 11.
    id->dwNeededSize = DWORD(sizeof(VARSTRING)) + size;
    id->dwUsedSize = sizeof(VARSTRING);
    if (id->dwNeededSize > total) return 0; // nothing is opened for a buffer that is too small
    // When the port has no descriptor, INVALID_HANDLE_VALUE is stored in place of a handle.
    const HANDLE port = d->fd >= 0 ? OpenCommFromFd(d->fd) : INVALID_HANDLE_VALUE;
    char* at = reinterpret_cast<char*>(id) + sizeof(VARSTRING);
    std::memcpy(at, &port, sizeof port);
    std::memcpy(at + sizeof port, name.constData(), size_t(name.size()) + 1);
    id->dwStringOffset = sizeof(VARSTRING);
    id->dwStringSize = size;
    id->dwUsedSize = id->dwNeededSize;
    return 0;
}

} // namespace plat
