#pragma once
// A named object per user that a second start finds. It lives as long as
// the process that made it: the lock is the kernel's, so a killed process
// leaves nothing that stops the next start.
#include <QString>
#include <QStringList>

namespace plat {

constexpr unsigned ERROR_ALREADY_EXISTS = 183;

class SingleInstance {
public:
    // Creates the object; LastError() is ERROR_ALREADY_EXISTS when another
    // process of this user holds it, 0 on success, another code when the
    // object could not be made at all (also when what stands at its place
    // is a link, or not a file of this user's).
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    unsigned LastError() const { return error_; }
    bool Held() const { return fd_ >= 0; }
    // The lock file tried last: the one held, or the one that refused.
    QString Path() const { return path_; }
    void Close();

    // Where the object of that name may live, in the order tried: the cache
    // folder of the user's home, then the system's temporary folder. Every
    // start of the user gets the same places whatever its environment: the
    // runtime folder is left out, since a desktop session sets it and a
    // shell of the same user (su -, sudo -u, a remote shell) often has none
    // or another user's. The home is $HOME when that is a folder of the
    // user's own, else the one the user database gives. The second place is
    // taken only where the first holds no lock of this user's (no home, a
    // folder that refuses new files, a file system without locks, a link or
    // another user's file there), which every start meets alike.
    static QStringList PlacesFor(const QString& name);
    // The first of them.
    static QString PathFor(const QString& name);

private:
    int fd_ = -1;
    unsigned error_ = 0;
    QString path_;
};

} // namespace plat
