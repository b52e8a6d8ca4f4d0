#pragma once
// A named object per user that a second start finds, and optionally a hold
// on the folder of the data, which a start by another user, with other
// rights on that folder or with another environment finds too. Both live as
// long as the process that made them: the locks are the kernel's, so a
// killed process leaves nothing that stops the next start.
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
    // The same, and the data folder held as well: ERROR_ALREADY_EXISTS also
    // when any other process holds that folder. An empty folder holds none.
    SingleInstance(const QString& name, const QString& dataFolder);
    // The same with the user's home given instead of the user database's.
    SingleInstance(const QString& name, const QString& dataFolder, const QString& home);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    unsigned LastError() const { return error_; }
    bool Held() const { return fd_ >= 0; }
    // The lock file tried last: the one held, or the one that refused.
    QString Path() const { return path_; }
    // Either of the data folder's locks is held.
    bool FolderHeld() const { return folderFd_ >= 0 || sharedFd_ >= 0; }
    // The data folder's lock that decided: the one found held by another;
    // else the folder itself where that is held, else its file in the
    // temporary folder.
    QString FolderPath() const { return folderPath_; }
    void Close();

    // The user's home as the user database gives it, found by the user id
    // alone: $HOME differs between a desktop, su, sudo and a service, the
    // database does not. Empty where that is no folder of the user's own
    // (none, "/", another user's).
    static QString UserHome();
    // Where the object of that name may live, in the order tried: the cache
    // folder of the user's home, then the system's temporary folder. The
    // runtime and cache variables are left out too, since a desktop session
    // sets them and a shell of the same user (su -, sudo -u, a remote shell)
    // often has none or another user's. The second place is taken only where
    // the first holds no lock of this user's (no home, a folder that refuses
    // new files, a file system without locks, a link or another user's file
    // there), which every start of the user meets alike.
    static QStringList PlacesFor(const QString& name);
    static QStringList PlacesFor(const QString& name, const QString& home);
    // The first of them.
    static QString PathFor(const QString& name);
    // The two locks of a data folder, in the order taken: the folder itself,
    // for every start that may read it (also one with a temporary folder of
    // its own, as a service may have), then a file in the system's temporary
    // folder named after the folder's device and inode, which every start, of
    // every user whatever its rights on the folder and by any path to it,
    // finds alike. Every start takes each it can; either found held ends it,
    // the file only where its maker could reach the folder. Empty where the
    // folder is not there.
    static QStringList FolderPlacesFor(const QString& name, const QString& folder);
    // The folder of the running program file, with its trailing separator;
    // read from the kernel, so usable before any application object exists.
    static QString RunningProgramFolder();

private:
    void holdFolder(const QString& name, const QString& folder);

    int fd_ = -1;
    int folderFd_ = -1;
    int sharedFd_ = -1;
    unsigned error_ = 0;
    QString path_, folderPath_;
};

} // namespace plat
