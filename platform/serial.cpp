/*
 * Emulates the Windows handle, event and overlapped serial-port calls over a non-blocking POSIX
 * terminal descriptor. Handles are numbers in a global table that maps them to shared Event or
 * Comm objects, and each Comm owns a worker thread that polls the descriptor and an eventfd used
 * to wake it. ReadFile, WriteFile and WaitCommEvent first try their work at once under the Comm's
 * mutex. When it cannot finish, the call records it as the single pending operation of its kind
 * and fails with ERROR_IO_PENDING; the worker later completes it by filling the OVERLAPPED and
 * signalling its event. GetOverlappedResult reads that outcome, and every failure code travels
 * through the thread-local last error.
 */
#include "serial.h"

#include "logging.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Kept per thread, so a failure on one thread never changes what GetLastError answers on another.
thread_local DWORD t_lastError = 0;

// Common base so events and ports share one table; lookup tells them apart with
// dynamic_pointer_cast.
struct Object {
    virtual ~Object() = default;
};

// The signalled flag is guarded by m; when manual is false, a successful WaitForSingleObject
// clears it again.
struct Event : Object {
    std::mutex m;
    std::condition_variable cv;
    bool manual = true;
    bool signalled = false;

    void set() {
        {
            std::lock_guard<std::mutex> l(m);
            signalled = true;
        }
        cv.notify_all();
    }
    void reset() {
        std::lock_guard<std::mutex> l(m);
        signalled = false;
    }
};

// One outstanding operation of a kind on a port.
struct Op {
    bool active = false;
    // ov receives the outcome (status in Internal, byte count in InternalHigh), and ev, when
    // present, is signalled once it is complete.
    OVERLAPPED* ov = nullptr;
    std::shared_ptr<Event> ev;
    // The caller's buffer, used directly by the worker, so it must stay valid until the operation
    // completes.
    unsigned char* rbuf = nullptr;
    const unsigned char* wbuf = nullptr;
    DWORD want = 0;
    DWORD done = 0;
    // Time of the last byte received, measured against ReadIntervalTimeout.
    Clock::time_point lastByte;
    // Absent when the total timeout works out to zero: the operation then has no overall time
    // limit.
    std::optional<Clock::time_point> deadline;
    // Where a completed WaitCommEvent stores the events that happened.
    DWORD* mask = nullptr;
};

class Comm : public Object {
public:
    // If eventfd fails, wake_ stays -1 and wake() does nothing, so the worker only notices new
    // work when its poll times out or the port becomes ready.
    explicit Comm(int fd) : fd_(fd) {
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        worker_ = std::thread([this] { run(); });
    }
    ~Comm() override {
        // The worker is stopped and joined before the descriptors it polls are closed.
        shutdown();
        if (wake_ >= 0) ::close(wake_);
        if (fd_ >= 0) ::close(fd_);
    }

    // Ends the worker and every outstanding operation.
    void shutdown() {
        {
            std::lock_guard<std::mutex> l(m);
            // A second call returns at once, so CloseHandle followed by the destructor shuts down
            // only once.
            if (stopped_) return;
            stopped_ = true;
            finish(rd, ERROR_OPERATION_ABORTED);
            finish(wr, ERROR_OPERATION_ABORTED);
            finish(wt, ERROR_OPERATION_ABORTED);
        }
        // Woken and joined outside the lock, because the worker takes m on every pass.
        wake();
        if (worker_.joinable()) worker_.join();
    }

    BOOL read(void* buffer, DWORD count, DWORD* got, OVERLAPPED* ov, const std::shared_ptr<Event>& ev) {
        std::unique_lock<std::mutex> l(m);
        if (broken_ || stopped_) return fail(ERROR_INVALID_HANDLE);
        // Only one read may be pending at a time; a second one is refused, not queued.
        if (rd.active) return fail(ERROR_INVALID_PARAMETER);
        if (got) *got = 0;
        // The OVERLAPPED is marked pending and its event reset before any data moves, so a waiter
        // never sees an earlier completion.
        start(ov, ev);
        auto* p = static_cast<unsigned char*>(buffer);
        DWORD n = 0;
        // Takes only what is already waiting without blocking; a count of 0 reads nothing.
        if (count > 0 && !readSome(p, count, n)) {
            markBroken();
            complete(ov, ev, ERROR_INVALID_HANDLE, n);
            return fail(ERROR_INVALID_HANDLE);
        }
        // Interval MAXDWORD with both totals zero means "return what is there", even nothing: with
        // count 10 and 4 bytes waiting, the read completes at once with 4.
        const bool returnAtOnce = to_.ReadIntervalTimeout == MAXDWORD && to_.ReadTotalTimeoutConstant == 0 &&
                                  to_.ReadTotalTimeoutMultiplier == 0;
        if (n == count || returnAtOnce) {
            complete(ov, ev, 0, n);
            if (got) *got = n;
            return TRUE;
        }
        // Otherwise the read becomes pending, with the bytes already copied counted in done.
        rd = Op{};
        rd.active = true;
        rd.ov = ov;
        rd.ev = ev;
        rd.rbuf = p;
        rd.want = count;
        rd.done = n;
        rd.lastByte = Clock::now();
        // In milliseconds, computed in 64 bits so it cannot overflow: multiplier 10, count 100 and
        // constant 500 give 1500 ms; 0 means no deadline.
        const unsigned long long total =
            (unsigned long long)to_.ReadTotalTimeoutMultiplier * count + to_.ReadTotalTimeoutConstant;
        if (total > 0) rd.deadline = Clock::now() + Ms(total);
        // Waking the worker makes it rebuild its poll set so the new read is included.
        l.unlock();
        wake();
        return fail(ERROR_IO_PENDING);
    }

    // Follows the same steps as read; a count of 0 completes at once, and a write has no
    // return-at-once setting.
    BOOL write(const void* buffer, DWORD count, DWORD* put, OVERLAPPED* ov, const std::shared_ptr<Event>& ev) {
        std::unique_lock<std::mutex> l(m);
        if (broken_ || stopped_) return fail(ERROR_INVALID_HANDLE);
        if (wr.active) return fail(ERROR_INVALID_PARAMETER);
        if (put) *put = 0;
        start(ov, ev);
        const auto* p = static_cast<const unsigned char*>(buffer);
        DWORD n = 0;
        // writeSome answers true on EAGAIN with n holding the partial count, which the worker then
        // finishes.
        if (!writeSome(p, count, n)) {
            markBroken();
            complete(ov, ev, ERROR_INVALID_HANDLE, n);
            return fail(ERROR_INVALID_HANDLE);
        }
        if (n == count) {
            complete(ov, ev, 0, n);
            if (put) *put = n;
            return TRUE;
        }
        wr = Op{};
        wr.active = true;
        wr.ov = ov;
        wr.ev = ev;
        wr.wbuf = p;
        wr.want = count;
        wr.done = n;
        const unsigned long long total =
            (unsigned long long)to_.WriteTotalTimeoutMultiplier * count + to_.WriteTotalTimeoutConstant;
        if (total > 0) wr.deadline = Clock::now() + Ms(total);
        l.unlock();
        wake();
        return fail(ERROR_IO_PENDING);
    }

    BOOL waitEvent(DWORD* mask, OVERLAPPED* ov, const std::shared_ptr<Event>& ev) {
        std::unique_lock<std::mutex> l(m);
        if (broken_ || stopped_) return fail(ERROR_INVALID_HANDLE);
        // Only EV_RXCHAR is emulated, so a mask without it rejects the wait.
        if (wt.active || (mask_ & EV_RXCHAR) == 0) return fail(ERROR_INVALID_PARAMETER);
        start(ov, ev);
        if (mask) *mask = 0;
        // When input has grown since the last look, the wait completes at once with EV_RXCHAR.
        if (rxGrew()) {
            if (mask) *mask = EV_RXCHAR;
            complete(ov, ev, 0, 0);
            return TRUE;
        }
        wt = Op{};
        wt.active = true;
        wt.ov = ov;
        wt.ev = ev;
        wt.mask = mask;
        l.unlock();
        wake();
        return fail(ERROR_IO_PENDING);
    }

    BOOL clearError(DWORD* errors, COMSTAT* stat) {
        std::lock_guard<std::mutex> l(m);
        if (stopped_) return fail(ERROR_INVALID_HANDLE);
        // errors_ is cleared by reading it, but broken_ is sticky, so CE_IOE comes back on every
        // call once the device has gone.
        if (errors) *errors = errors_ | (broken_ ? CE_IOE : 0);
        errors_ = 0;
        if (stat) {
            *stat = COMSTAT{};
            int in = 0, out = 0;
            if (!broken_ && ::ioctl(fd_, FIONREAD, &in) == 0) stat->cbInQue = DWORD(std::max(in, 0));
            if (!broken_ && ::ioctl(fd_, TIOCOUTQ, &out) == 0) stat->cbOutQue = DWORD(std::max(out, 0));
            // Bytes of a pending write not yet handed to the kernel count as queued output as
            // well.
            if (wr.active) stat->cbOutQue += wr.want - wr.done;
        }
        return TRUE;
    }

    BOOL purge(DWORD flags) {
        std::lock_guard<std::mutex> l(m);
        if (stopped_) return fail(ERROR_INVALID_HANDLE);
        // Aborted operations complete with ERROR_OPERATION_ABORTED and the bytes moved so far.
        if (flags & PURGE_RXABORT) finish(rd, ERROR_OPERATION_ABORTED);
        if (flags & PURGE_TXABORT) finish(wr, ERROR_OPERATION_ABORTED);
        if (!broken_) {
            if ((flags & PURGE_RXCLEAR) && (flags & PURGE_TXCLEAR)) ::tcflush(fd_, TCIOFLUSH);
            else if (flags & PURGE_RXCLEAR) ::tcflush(fd_, TCIFLUSH);
            else if (flags & PURGE_TXCLEAR) ::tcflush(fd_, TCOFLUSH);
        }
        // With the input queue emptied, the next arriving byte counts as new input for
        // WaitCommEvent.
        if (flags & PURGE_RXCLEAR) seenInQue_ = 0;
        return TRUE;
    }

    BOOL setTimeouts(const COMMTIMEOUTS& t) {
        std::lock_guard<std::mutex> l(m);
        if (stopped_) return fail(ERROR_INVALID_HANDLE);
        // Deadlines of pending operations stay as computed, but the worker reads the interval
        // timeout afresh on each pass, so a pending read follows a new interval.
        to_ = t;
        return TRUE;
    }

    BOOL setMask(DWORD mask) {
        {
            std::lock_guard<std::mutex> l(m);
            if (stopped_) return fail(ERROR_INVALID_HANDLE);
            mask_ = mask;
            // A mask change completes a pending wait successfully with an empty event mask.
            if (wt.active) {
                if (wt.mask) *wt.mask = 0;
                finish(wt, 0);
            }
        }
        wake();
        return TRUE;
    }

    // Loops until the operation is no longer pending: with an event it waits on that event up to
    // 100 ms before rechecking, and without one it sleeps 10 ms between checks. Each check reads
    // the OVERLAPPED under m, where completion writes it, and a non-zero status is returned as the
    // last error.
    BOOL result(OVERLAPPED* ov, DWORD* n, BOOL waitForIt) {
        std::shared_ptr<Event> ev;
        for (;;) {
            {
                std::lock_guard<std::mutex> l(m);
                if (stopped_) return fail(ERROR_INVALID_HANDLE);
                if (ov->Internal != STATUS_PENDING) {
                    if (n) *n = DWORD(ov->InternalHigh);
                    if (ov->Internal != 0) return fail(DWORD(ov->Internal));
                    return TRUE;
                }
                // With waitForIt false, a pending operation answers ERROR_IO_INCOMPLETE.
                if (!waitForIt) return fail(ERROR_IO_INCOMPLETE);
                ev = pendingEvent(ov);
            }
            if (!ev) {
                std::this_thread::sleep_for(Ms(10));
                continue;
            }
            std::unique_lock<std::mutex> el(ev->m);
            ev->cv.wait_for(el, Ms(100), [&] { return ev->signalled; });
        }
    }

    // Guards every field below, and also the OVERLAPPED and mask of each pending operation while
    // they are written.
    std::mutex m;

private:
    static BOOL fail(DWORD e) {
        t_lastError = e;
        return FALSE;
    }
    // Adding one to the eventfd counter makes poll see POLLIN on the second descriptor; a failed
    // write is ignored.
    void wake() {
        const std::uint64_t one = 1;
        if (wake_ >= 0) {
            [[maybe_unused]] auto r = ::write(wake_, &one, sizeof one);
        }
    }
    static void start(OVERLAPPED* ov, const std::shared_ptr<Event>& ev) {
        // STATUS_PENDING in Internal is what result() takes as still in flight.
        ov->Internal = STATUS_PENDING;
        ov->InternalHigh = 0;
        if (ev) ev->reset();
    }
    static void complete(OVERLAPPED* ov, const std::shared_ptr<Event>& ev, DWORD error, DWORD n) {
        ov->InternalHigh = n;
        ov->Internal = error;
        if (ev) ev->set();
    }
    // Reports the bytes moved so far and makes the slot free again; an inactive slot is left
    // alone.
    void finish(Op& op, DWORD error) {
        if (!op.active) return;
        complete(op.ov, op.ev, error, op.done);
        op = Op{};
    }
    std::shared_ptr<Event> pendingEvent(OVERLAPPED* ov) const {
        for (const Op* op : {&rd, &wr, &wt})
            if (op->active && op->ov == ov) return op->ev;
        return nullptr;
    }
    void markBroken() {
        // Logged only on the first call; broken_ is never cleared afterwards.
        if (!broken_) qCDebug(lcSerial) << "port on descriptor" << fd_ << "broken: the device has gone";
        broken_ = true;
        errors_ |= CE_IOE;
    }
    bool hungUp() const {
        // A zero-timeout poll with no requested events still reports hang-up, error and invalid
        // descriptor.
        pollfd p{fd_, 0, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
    }
    // False when the device has gone.
    bool readSome(unsigned char* p, DWORD count, DWORD& n) {
        // Reads until count is reached or nothing is waiting; an EAGAIN stop is normal, and any
        // other error means the device has gone.
        n = 0;
        bool ok = true;
        while (n < count) {
            const ssize_t r = ::read(fd_, p + n, count - n);
            if (r > 0) {
                n += DWORD(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            // A terminal answers 0 both when nothing waits and after a hang-up.
            if (r == 0) ok = !hungUp();
            else ok = errno == EAGAIN;
            break;
        }
        // After consuming input, seenInQue_ is lowered to the current queue: seen 8 and everything
        // read gives 0, so 3 new bytes later count as growth.
        updateSeen();
        return ok;
    }
    bool writeSome(const unsigned char* p, DWORD count, DWORD& n) {
        n = 0;
        while (n < count) {
            const ssize_t r = ::write(fd_, p + n, count - n);
            if (r > 0) {
                n += DWORD(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            // A full kernel buffer is not an error: the partial count is returned and the worker
            // waits for POLLOUT.
            if (r < 0 && errno == EAGAIN) return true;
            return false;
        }
        return true;
    }
    int inQueue() const {
        int in = 0;
        // A failing ioctl reads as an empty queue.
        return ::ioctl(fd_, FIONREAD, &in) == 0 ? in : 0;
    }
    void updateSeen() { seenInQue_ = std::min(seenInQue_, inQueue()); }
    // A character arrived since the last report.
    bool rxGrew() {
        const int q = inQueue();
        if (q > seenInQue_) {
            seenInQue_ = q;
            return true;
        }
        seenInQue_ = q;
        return false;
    }

    // Each pass builds the poll set and the nearest timeout under the lock, polls with the lock
    // released, then advances and completes the pending operations under the lock again.
    void run() {
        for (;;) {
            pollfd fds[2] = {{fd_, 0, 0}, {wake_, POLLIN, 0}};
            // -1 makes poll wait with no time limit until the descriptor or the eventfd wakes it.
            int timeout = -1;
            {
                std::lock_guard<std::mutex> l(m);
                if (stopped_) return;
                // A device that has gone reports POLLHUP for ever: leave it out.
                if (broken_) fds[0].fd = -1;
                const auto now = Clock::now();
                // Milliseconds left until t plus one, never negative, kept as the smallest found
                // and capped at 2^30: a deadline 40.3 ms away gives 41, so poll does not return
                // just before it.
                auto limit = [&](Clock::time_point t) {
                    const long long ms = std::max<long long>(0, std::chrono::duration_cast<Ms>(t - now).count() + 1);
                    if (timeout < 0 || ms < timeout) timeout = int(std::min<long long>(ms, 1 << 30));
                };
                if (!broken_) {
                    if (rd.active) {
                        fds[0].events |= POLLIN;
                        // The interval timeout starts only after the first byte, so a read that
                        // has received nothing waits for its total deadline alone.
                        if (rd.done > 0 && to_.ReadIntervalTimeout > 0 && to_.ReadIntervalTimeout != MAXDWORD)
                            limit(rd.lastByte + Ms(to_.ReadIntervalTimeout));
                        if (rd.deadline) limit(*rd.deadline);
                    }
                    if (wr.active) {
                        fds[0].events |= POLLOUT;
                        if (wr.deadline) limit(*wr.deadline);
                    }
                    if (wt.active) {
                        // Waiting input does not wake poll() again: look at the count now and then.
                        if (inQueue() > 0) limit(now + Ms(50));
                        else fds[0].events |= POLLIN;
                    }
                }
            }
            const int r = ::poll(fds, 2, timeout);
            // Errors other than EINTR pause 10 ms so a failing poll does not spin.
            if (r < 0 && errno != EINTR) std::this_thread::sleep_for(Ms(10));
            std::lock_guard<std::mutex> l(m);
            if (stopped_) return;
            // Drains the eventfd counter so it stops reporting POLLIN.
            if (fds[1].revents & POLLIN) {
                std::uint64_t v;
                [[maybe_unused]] auto rr = ::read(wake_, &v, sizeof v);
            }
            // Pending operations of a broken port were already failed, and new ones are refused,
            // so the worker only waits for a wake or a stop.
            if (broken_) continue;
            const bool hup = fds[0].revents & (POLLHUP | POLLERR | POLLNVAL);
            const auto now = Clock::now();
            if (rd.active && (fds[0].revents & POLLIN)) {
                DWORD n = 0;
                const bool ok = readSome(rd.rbuf + rd.done, rd.want - rd.done, n);
                if (n > 0) {
                    rd.done += n;
                    rd.lastByte = now;
                }
                if (!ok) markBroken();
            }
            // A read completes successfully, with the bytes it has, when full, when the interval
            // since the last byte has passed, or at its deadline; a timeout is not an error.
            if (rd.active) {
                if (rd.done == rd.want) finish(rd, 0);
                else if (rd.done > 0 && to_.ReadIntervalTimeout > 0 && to_.ReadIntervalTimeout != MAXDWORD &&
                         now - rd.lastByte >= Ms(to_.ReadIntervalTimeout))
                    finish(rd, 0);
                else if (rd.deadline && now >= *rd.deadline) finish(rd, 0);
            }
            if (wr.active && (fds[0].revents & POLLOUT)) {
                DWORD n = 0;
                if (!writeSome(wr.wbuf + wr.done, wr.want - wr.done, n)) markBroken();
                wr.done += n;
            }
            // A write at its deadline completes successfully with the bytes written so far.
            if (wr.active) {
                if (wr.done == wr.want) finish(wr, 0);
                else if (wr.deadline && now >= *wr.deadline) finish(wr, 0);
            }
            if (wt.active && rxGrew()) {
                if (wt.mask) *wt.mask = EV_RXCHAR;
                finish(wt, 0);
            }
            // A hang-up is trusted only when no input is readable and a second poll confirms it,
            // so data still waiting can be read first.
            if (hup && !(fds[0].revents & POLLIN) && hungUp()) markBroken();
            if (broken_) {
                // Every pending operation fails with ERROR_INVALID_HANDLE and the bytes it had
                // moved.
                finish(rd, ERROR_INVALID_HANDLE);
                finish(wr, ERROR_INVALID_HANDLE);
                finish(wt, ERROR_INVALID_HANDLE);
            }
        }
    }

    int fd_;
    int wake_ = -1;
    std::thread worker_;
    bool stopped_ = false;
    bool broken_ = false;
    DWORD errors_ = 0;
    DWORD mask_ = 0;
    // Input queue size at the last look, against which rxGrew measures new input.
    int seenInQue_ = 0;
    // Starts all zero: no read deadline and no interval, so a read waits until its buffer is full.
    COMMTIMEOUTS to_{};
    Op rd, wr, wt;
};

std::mutex g_tableMutex;
std::unordered_map<HANDLE, std::shared_ptr<Object>> g_table;
// Numbering starts at 0x100, so small integers are never valid handles.
HANDLE g_next = 0x100;

// Hands out the next number, starting again at 0x100 when it reaches 0x7FFFFFFF, and stores the
// object under it.
HANDLE insert(std::shared_ptr<Object> o) {
    std::lock_guard<std::mutex> l(g_tableMutex);
    // Numbers are never given out twice, so a stale handle finds nothing.
    if (g_next == 0x7FFFFFFF) g_next = 0x100;
    const HANDLE h = g_next++;
    g_table.emplace(h, std::move(o));
    return h;
}

template <class T>
std::shared_ptr<T> lookup(HANDLE h) {
    std::lock_guard<std::mutex> l(g_tableMutex);
    auto it = g_table.find(h);
    if (it == g_table.end()) return nullptr;
    return std::dynamic_pointer_cast<T>(it->second);
}

BOOL fail(DWORD e) {
    t_lastError = e;
    return FALSE;
}

} // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

// Milliseconds of the steady clock cut to 32 bits: the value wraps, and only differences between
// readings mean anything.
DWORD GetTickCount() { return DWORD(std::chrono::duration_cast<Ms>(Clock::now().time_since_epoch()).count()); }

void* GetModuleHandle(const char*) {
    // Any name gives the same non-null address.
    static char self;
    return &self;
}

// Attributes and name are ignored; every call makes a new unnamed event.
HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char*) {
    auto e = std::make_shared<Event>();
    e->manual = manualReset != FALSE;
    e->signalled = initialState != FALSE;
    return insert(std::move(e));
}

BOOL SetEvent(HANDLE h) {
    auto e = lookup<Event>(h);
    if (!e) return fail(ERROR_INVALID_HANDLE);
    e->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE h) {
    auto e = lookup<Event>(h);
    if (!e) return fail(ERROR_INVALID_HANDLE);
    e->reset();
    return TRUE;
}

// Only events can be waited on; a timeout of 0 checks at once, and an auto-reset event is consumed
// by a successful wait.
DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    auto e = lookup<Event>(h);
    if (!e) {
        t_lastError = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> l(e->m);
    auto ready = [&] { return e->signalled; };
    if (ms == INFINITE) e->cv.wait(l, ready);
    else if (!e->cv.wait_for(l, Ms(ms), ready)) return WAIT_TIMEOUT;
    if (!e->manual) e->signalled = false;
    return WAIT_OBJECT_0;
}

// Removes the entry under the table lock and shuts the port down outside it; the object itself is
// destroyed when the last shared pointer, possibly held by a running call, goes away.
BOOL CloseHandle(HANDLE h) {
    std::shared_ptr<Object> o;
    {
        std::lock_guard<std::mutex> l(g_tableMutex);
        auto it = g_table.find(h);
        if (it == g_table.end()) return fail(ERROR_INVALID_HANDLE);
        o = std::move(it->second);
        g_table.erase(it);
    }
    if (auto* c = dynamic_cast<Comm*>(o.get())) {
        qCDebug(lcSerial) << "port" << h << "closed";
        c->shutdown();
    }
    return TRUE;
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD count, DWORD* bytesRead, OVERLAPPED* ov) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    if (!ov || (!buffer && count)) return fail(ERROR_INVALID_PARAMETER);
    // An hEvent that names no event leaves the operation without one, and GetOverlappedResult then
    // checks by sleeping instead of waiting.
    return c->read(buffer, count, bytesRead, ov, ov->hEvent ? lookup<Event>(ov->hEvent) : nullptr);
}

BOOL WriteFile(HANDLE h, const void* buffer, DWORD count, DWORD* bytesWritten, OVERLAPPED* ov) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    if (!ov || (!buffer && count)) return fail(ERROR_INVALID_PARAMETER);
    return c->write(buffer, count, bytesWritten, ov, ov->hEvent ? lookup<Event>(ov->hEvent) : nullptr);
}

BOOL GetOverlappedResult(HANDLE h, OVERLAPPED* ov, DWORD* n, BOOL wait) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    if (!ov) return fail(ERROR_INVALID_PARAMETER);
    return c->result(ov, n, wait);
}

BOOL ClearCommError(HANDLE h, DWORD* errors, COMSTAT* stat) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    return c->clearError(errors, stat);
}

BOOL PurgeComm(HANDLE h, DWORD flags) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    return c->purge(flags);
}

BOOL SetCommTimeouts(HANDLE h, const COMMTIMEOUTS* t) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    if (!t) return fail(ERROR_INVALID_PARAMETER);
    return c->setTimeouts(*t);
}

BOOL SetCommMask(HANDLE h, DWORD mask) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    return c->setMask(mask);
}

BOOL WaitCommEvent(HANDLE h, DWORD* mask, OVERLAPPED* ov) {
    auto c = lookup<Comm>(h);
    if (!c) return fail(ERROR_INVALID_HANDLE);
    if (!ov) return fail(ERROR_INVALID_PARAMETER);
    return c->waitEvent(mask, ov, ov->hEvent ? lookup<Event>(ov->hEvent) : nullptr);
}

HANDLE OpenCommFromFd(int fd) {
    // Only a terminal becomes a port; any other descriptor answers INVALID_HANDLE_VALUE.
    if (fd < 0 || !::isatty(fd)) {
        qCDebug(lcSerial) << "no port: descriptor" << fd << "is no terminal";
        return INVALID_HANDLE_VALUE;
    }
    // The port works on its own close-on-exec duplicate, which it closes itself, so the caller
    // keeps its descriptor.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        qCDebug(lcSerial) << "no port: descriptor" << fd << "not duplicated:" << std::strerror(errno);
        return INVALID_HANDLE_VALUE;
    }
    const int flags = ::fcntl(own, F_GETFL);
    // O_NONBLOCK belongs to the open file description, which the duplicate shares with the
    // caller's descriptor.
    if (flags >= 0) ::fcntl(own, F_SETFL, flags | O_NONBLOCK);
    const HANDLE h = insert(std::make_shared<Comm>(own));
    qCDebug(lcSerial) << "port" << h << "opened on descriptor" << own;
    return h;
}

} // namespace plat
