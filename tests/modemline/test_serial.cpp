// Events and overlapped serial I/O on a pseudo-terminal.
#include "serial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace plat;

namespace {

// Fixture that joins a pseudo-terminal pair: the master descriptor plays the remote peer, and the
// slave descriptor is wrapped as the serial port under test. Each test opens and closes its own
// pair.
class PortTest : public ::testing::Test {
protected:
    // The pseudo-terminal steps run in the required order: posix_openpt, then grantpt and
    // unlockpt, then ptsname_r. The slave path cannot be opened before unlockpt. A failing ASSERT
    // returns from SetUp early; TearDown still runs, and its guards skip whatever was never
    // opened.
    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        char name[128];
        ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
        // O_NOCTTY keeps the slave from becoming the test process's controlling terminal.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(slave, 0);
        // cfmakeraw turns off canonical line buffering, echo and character translation, so bytes
        // the master writes reach the port unchanged and are not held back waiting for a newline.
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        // The port keeps its own descriptor, so the fixture still owns slave and closes it
        // separately in TearDown.
        port = OpenCommFromFd(slave);
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
        // Manual-reset and initially signalled. The tests show that starting an overlapped read or
        // wait resets it, so a signalled event after that point means the operation ended.
        ev = CreateEvent(nullptr, TRUE, TRUE, nullptr);
        COMMTIMEOUTS to{};
        // Only the interval timeout is set, so a read waits for its first byte and then ends 50 ms
        // after the bytes stop. With no byte at all it stays pending, as the silent-peer test
        // shows after 100 ms.
        to.ReadIntervalTimeout = 50;
        SetCommTimeouts(port, &to);
    }
    void TearDown() override {
        // Tests that close the port or the descriptors themselves set them to INVALID_HANDLE_VALUE
        // or -1, so these guards keep them from being closed a second time.
        if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
        CloseHandle(ev);
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    void peerWrites(const std::string& s) { ASSERT_EQ(::write(master, s.data(), s.size()), ssize_t(s.size())); }
    // Returns the first non-empty chunk read from the master, which may be shorter than what the
    // port wrote. After 50 attempts that got nothing, spaced 10 ms apart, it returns an empty
    // string.
    std::string peerReads() {
        std::string out;
        char buf[256];
        for (int i = 0; i < 50; ++i) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) return std::string(buf, size_t(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }
    // Polls ClearCommError until at least n bytes are queued on the port, trying at most 200 times
    // at 5 ms intervals. It never fails on its own; the assertion that follows reports a
    // shortfall. With n of 0 the loop does not run.
    void waitQueued(DWORD n) {
        COMSTAT st{};
        DWORD e = 0;
        for (int i = 0; i < 200 && st.cbInQue < n; ++i) {
            ClearCommError(port, &e, &st);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int master = -1, slave = -1;
    HANDLE port = INVALID_HANDLE_VALUE;
    HANDLE ev = 0;
};

// A manual-reset event stays signalled through any number of waits until ResetEvent is called. An
// auto-reset event is consumed by the first wait that succeeds. After a handle is closed, waiting
// on it yields WAIT_FAILED and closing it again fails with ERROR_INVALID_HANDLE.
TEST(SerialEvents, ManualAndAutoResetAndTimeouts) {
    const HANDLE manual = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const HANDLE autoReset = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0); // stays signalled
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT); // consumed by the first wait
    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(manual));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(autoReset);
}

// waitQueued first makes sure all five bytes are already in the input queue, so the overlapped
// read completes synchronously with n filled in instead of returning ERROR_IO_PENDING.
TEST_F(PortTest, ReadCompletesAtOnceWhenTheBytesWait) {
    peerWrites("hello");
    waitQueued(5);
    char buf[5];
    DWORD n = 0;
    OVERLAPPED ov{};
    ov.hEvent = ev;
    ASSERT_TRUE(ReadFile(port, buf, 5, &n, &ov));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
}

// With nothing queued the read pends. After "OK" arrives it completes with 2 bytes, not the 10
// requested, once the 50 ms interval gap has passed.
TEST_F(PortTest, PendingReadEndsAfterTheGapFollowingTheFirstByte) {
    char buf[10] = {};
    DWORD n = 0;
    OVERLAPPED ov{};
    ov.hEvent = ev;
    ASSERT_FALSE(ReadFile(port, buf, 10, &n, &ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT); // reset when the read started
    peerWrites("OK");
    ASSERT_EQ(WaitForSingleObject(ev, 2000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetOverlappedResult(port, &ov, &n, TRUE));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buf, 2), "OK");
}

// No byte ever arrives, so the interval timer never starts and the read is still pending after 100
// ms. Only the purge ends it.
TEST_F(PortTest, SilentPeerTimesOutAndPurgeAbortsTheRead) {
    char buf[4];
    DWORD n = 0;
    OVERLAPPED ov{};
    ov.hEvent = ev;
    ASSERT_FALSE(ReadFile(port, buf, 4, &n, &ov));
    EXPECT_EQ(WaitForSingleObject(ev, 100), WAIT_TIMEOUT);
    // PURGE_RXABORT completes the pending read at once: the event is signalled and the result
    // reports ERROR_OPERATION_ABORTED.
    ASSERT_TRUE(PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(port, &ov, &n, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    // The port takes a new read afterwards.
    peerWrites("x");
    waitQueued(1);
    EXPECT_TRUE(ReadFile(port, buf, 1, &n, &ov));
}

// An overlapped write on the port completes synchronously and reports all 4 bytes written.
TEST_F(PortTest, WriteReachesThePeer) {
    DWORD n = 0;
    OVERLAPPED ov{};
    ov.hEvent = ev;
    ASSERT_TRUE(WriteFile(port, "ATH\r", 4, &n, &ov));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(peerReads(), "ATH\r");
}

TEST_F(PortTest, ClearCommErrorCountsWaitingBytesAndPurgeClearsThem) {
    peerWrites("abc");
    waitQueued(3);
    COMSTAT st{};
    // e starts at 1 so the check below proves that ClearCommError overwrites it with 0 when no
    // error has occurred.
    DWORD e = 1;
    ASSERT_TRUE(ClearCommError(port, &e, &st));
    EXPECT_EQ(e, 0u);
    EXPECT_EQ(st.cbInQue, 3u);
    PurgeComm(port, PURGE_RXCLEAR);
    ClearCommError(port, &e, &st);
    EXPECT_EQ(st.cbInQue, 0u);
}

// mask starts at 99 so the final check for 0 shows that the ended wait really wrote the mask.
TEST_F(PortTest, WaitCommEventFiresOnACharacterAndSetCommMaskEndsIt) {
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    DWORD mask = 99;
    OVERLAPPED ov{};
    ov.hEvent = ev;
    ASSERT_FALSE(WaitCommEvent(port, &mask, &ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    peerWrites("R");
    ASSERT_EQ(WaitForSingleObject(ev, 2000), WAIT_OBJECT_0);
    DWORD n;
    EXPECT_TRUE(GetOverlappedResult(port, &ov, &n, FALSE));
    EXPECT_EQ(mask, EV_RXCHAR);
    // The character is still waiting and already reported: the next wait pends.
    ASSERT_FALSE(WaitCommEvent(port, &mask, &ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(WaitForSingleObject(ev, 150), WAIT_TIMEOUT);
    // Setting the mask again, even to the same value, completes the pending WaitCommEvent, which
    // then reports a mask of 0.
    SetCommMask(port, EV_RXCHAR);
    EXPECT_EQ(WaitForSingleObject(ev, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(mask, 0u);
}

// Closing the handle completes its pending read by signalling the event. After that, every call
// made with the old handle value fails with ERROR_INVALID_HANDLE.
TEST_F(PortTest, ClosingTheHandleEndsItsOperations) {
    char buf[4];
    DWORD n = 0;
    OVERLAPPED ov{};
    ov.hEvent = ev;
    ASSERT_FALSE(ReadFile(port, buf, 4, &n, &ov));
    // A copy of the handle is kept so it can still be passed to calls after port is set to
    // INVALID_HANDLE_VALUE for TearDown.
    const HANDLE h = port;
    ASSERT_TRUE(CloseHandle(h));
    port = INVALID_HANDLE_VALUE;
    EXPECT_EQ(WaitForSingleObject(ev, 1000), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(h, buf, 4, &n, &ov));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD e;
    COMSTAT st;
    EXPECT_FALSE(ClearCommError(h, &e, &st));
}

// Closing both pseudo-terminal ends fails the pending read with ERROR_INVALID_HANDLE and latches
// CE_IOE. The handle stays open, but further reads are refused until TearDown closes it.
TEST_F(PortTest, DeviceThatGoesAwayBreaksThePendingRead) {
    char buf[4];
    DWORD n = 0;
    OVERLAPPED ov{};
    ov.hEvent = ev;
    ASSERT_FALSE(ReadFile(port, buf, 4, &n, &ov));
    ::close(master);
    master = -1;
    ::close(slave); // the port holds its own descriptor
    slave = -1;
    ASSERT_EQ(WaitForSingleObject(ev, 2000), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(port, &ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD e = 0;
    COMSTAT st{};
    ClearCommError(port, &e, &st);
    EXPECT_EQ(e, CE_IOE);
    EXPECT_FALSE(ReadFile(port, buf, 4, &n, &ov));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A pipe descriptor is not a terminal and -1 is no descriptor at all, so both are refused with
// INVALID_HANDLE_VALUE.
TEST(SerialPorts, OnlyTerminalsBecomePorts) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    EXPECT_EQ(OpenCommFromFd(p[0]), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenCommFromFd(-1), INVALID_HANDLE_VALUE);
    ::close(p[0]);
    ::close(p[1]);
}

} // namespace
