#pragma once
// The lock files by which Linux programs share serial devices: the folder
// holds "LCK.." followed by the device's base name, whose content is the
// owner's process id as ten ASCII characters and a newline. A lock whose
// process has ended is stale and removed. The folder is $SERIAL_LOCK_DIR,
// else /var/lock.
#include <QString>
#include <QStringList>

namespace plat {

class UucpLock {
public:
    UucpLock() = default;
    ~UucpLock() { Release(); }
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    enum Result {
        Locked,    // the lock files are ours
        InUse,     // a live process holds the device
        Unlockable // no lock could be written (no folder, no right): none is held
    };

    static QString Directory();
    // The lock files of a device: its own name and, when the path is a
    // link, the name of the device it leads to.
    static QStringList FilesFor(const QString& devicePath);
    // The process id a lock file names, or 0 when it names none.
    static long OwnerOf(const QString& lockFile);

    Result Acquire(const QString& devicePath);
    // Removes the files this object wrote.
    void Release();
    bool Held() const { return !held_.isEmpty(); }

private:
    QStringList held_;
};

} // namespace plat
