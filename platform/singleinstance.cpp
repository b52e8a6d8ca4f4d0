#include "singleinstance.h"

#include "homefolder.h"
#include "logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

enum class Place { Held, Busy, Elsewhere };

// The kernel's lock on an open file; a refusal other than "held by another"
// (a file system without locks, an NFS folder) sends the start elsewhere.
Place lockFd(const QByteArray& p, int& fd, unsigned& error) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Place::Held;
    const int e = errno;
    ::close(fd);
    fd = -1;
    if (e == EWOULDBLOCK) {
        error = ERROR_ALREADY_EXISTS;
        return Place::Busy;
    }
    error = static_cast<unsigned>(e);
    qCDebug(lcFiles) << "cannot lock" << p << std::strerror(e);
    return Place::Elsewhere;
}

Place refused(int& fd, unsigned& error, unsigned code) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    error = code;
    return Place::Elsewhere;
}

// One place of the user's lock: the lock file opened, never through a link,
// and only a file of this user's; what someone else put there is never used,
// nor followed. fd holds the lock when it is Held, else it is closed.
Place tryOwnFile(const QByteArray& p, int& fd, unsigned& error) {
    fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        // A link (ELOOP), a file of another user, or a folder that holds no
        // file of this user's (none, not a folder, read-only).
        const int e = errno;
        qCDebug(lcFiles) << "cannot open the one-instance lock" << p << std::strerror(e);
        return refused(fd, error, static_cast<unsigned>(e));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        qCDebug(lcFiles) << "the one-instance lock" << p << "is not a file of this user's; not used";
        return refused(fd, error, EPERM);
    }
    return lockFd(p, fd, error);
}

// The folder's own lock: every process that may read the folder meets it,
// whatever path it took there; nothing is made in the folder, so a folder
// that refuses new files or a read-only mount holds it too.
Place tryFolder(const QByteArray& p, int& fd, unsigned& error) {
    fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        qCDebug(lcFiles) << "cannot open the data folder for its lock" << p << std::strerror(e);
        return refused(fd, error, static_cast<unsigned>(e));
    }
    return lockFd(p, fd, error);
}

// Whether the user, with the file's group and the groups the user database
// gives, may pass through the folder and every folder above it, by the mode
// bits alone: the owner's, else the group's, else the others', as the
// kernel takes them.
bool mayReach(const QByteArray& folder, uid_t uid, gid_t gid) {
    char real[PATH_MAX];
    if (!::realpath(folder.constData(), real)) return false;
    std::vector<gid_t> groups{gid};
    if (const passwd* pw = ::getpwuid(uid)) {
        const QByteArray user(pw->pw_name);
        const gid_t primary = pw->pw_gid;
        int n = 0;
        ::getgrouplist(user.constData(), primary, nullptr, &n);
        std::vector<gid_t> listed(static_cast<size_t>(std::max(n, 0)) + 1);
        n = static_cast<int>(listed.size());
        if (::getgrouplist(user.constData(), primary, listed.data(), &n) >= 0) listed.resize(static_cast<size_t>(n));
        else listed = {primary};
        groups.insert(groups.end(), listed.begin(), listed.end());
    }
    QByteArray step;
    for (const QByteArray& part : QByteArray(real).split('/')) {
        if (!step.isEmpty() && part.isEmpty()) continue;
        step = step.isEmpty() ? QByteArray("/") : step == "/" ? step + part : step + '/' + part;
        struct stat st {};
        if (::stat(step.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        const mode_t bit = st.st_uid == uid                                                     ? S_IXUSR
                           : std::find(groups.begin(), groups.end(), st.st_gid) != groups.end() ? S_IXGRP
                                                                                                : S_IXOTH;
        if ((st.st_mode & bit) == 0) return false;
    }
    return true;
}

// The data folder's file in the sticky temporary folder, shared by every
// user: whoever makes it leaves it readable to all, the others open it as it
// is, read-only and without O_CREAT (which protected_regular refuses for
// another user's file). A link, a pipe, a device or a second name of another
// file is never used; the file is never written. Any user may make it, so a
// hold on it ends a start only where its maker is this user, root, or a user
// who could run the program in the folder: a stranger to a private folder
// cannot keep its organiser from starting.
Place tryShared(const QByteArray& p, const QByteArray& folder, int& fd, unsigned& error) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(p.constData(), flags);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::open(p.constData(), flags | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int e = errno;
        qCDebug(lcFiles) << "cannot open the data folder's lock" << p << std::strerror(e);
        return refused(fd, error, static_cast<unsigned>(e));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        qCDebug(lcFiles) << "the data folder's lock" << p << "is not a plain file; not used";
        return refused(fd, error, EPERM);
    }
    // Past the creator's umask, so that the other users can open it.
    if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0644) ::fchmod(fd, 0644);
    const Place place = lockFd(p, fd, error);
    if (place == Place::Busy && st.st_uid != ::geteuid() && st.st_uid != 0 && !mayReach(folder, st.st_uid, st.st_gid)) {
        qCDebug(lcFiles) << "the data folder's lock" << p << "is held, but made by user" << st.st_uid
                         << "who cannot reach the folder; not honoured";
        error = EPERM;
        return Place::Elsewhere;
    }
    return place;
}

} // namespace

QString SingleInstance::UserHome() { return UserDatabaseHome(); }

QStringList SingleInstance::PlacesFor(const QString& name, const QString& home) {
    const QString file = QStringLiteral("/%1-%2.instance").arg(name).arg(::geteuid());
    QStringList places;
    if (!home.isEmpty()) places << home + QStringLiteral("/.cache") + file;
    // The sticky temporary folder: nobody else can take away or swap a file
    // of this user's there; one put there first by another user is refused.
    places << QStringLiteral("/tmp") + file;
    return places;
}

QStringList SingleInstance::PlacesFor(const QString& name) { return PlacesFor(name, UserHome()); }

QString SingleInstance::PathFor(const QString& name) { return PlacesFor(name).constFirst(); }

QStringList SingleInstance::FolderPlacesFor(const QString& name, const QString& folder) {
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return {folder, QStringLiteral("/tmp/%1-%2-%3.lock")
                        .arg(name)
                        .arg(static_cast<qulonglong>(st.st_dev))
                        .arg(static_cast<qulonglong>(st.st_ino))};
}

QString SingleInstance::RunningProgramFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
    QString folder = QFileInfo(QFile::decodeName(QByteArray(buf, n))).path();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

SingleInstance::SingleInstance(const QString& name) : SingleInstance(name, QString(), UserHome()) {}

SingleInstance::SingleInstance(const QString& name, const QString& dataFolder)
    : SingleInstance(name, dataFolder, UserHome()) {}

SingleInstance::SingleInstance(const QString& name, const QString& dataFolder, const QString& home) {
    const QStringList places = PlacesFor(name, home);
    bool placed = false;
    for (qsizetype i = 0; i < places.size() && !placed; ++i) {
        path_ = places[i];
        // The home's cache folder, made for the user alone; never the home
        // itself, nor anything above it.
        if (i + 1 < places.size() && ::mkdir(QFile::encodeName(QFileInfo(path_).path()).constData(), 0700) != 0 &&
            errno != EEXIST)
            qCDebug(lcFiles) << "cannot make the folder" << QFileInfo(path_).path() << std::strerror(errno);
        switch (tryOwnFile(QFile::encodeName(path_), fd_, error_)) {
        case Place::Held:
            error_ = 0;
            if (i > 0) qCDebug(lcFiles) << "the one-instance lock is" << path_;
            placed = true;
            break;
        case Place::Busy: return;
        // Every start of the user meets the same there and goes on to the
        // same next place.
        case Place::Elsewhere: break;
        }
    }
    if (!placed) qCWarning(lcFiles) << "no place for the one-instance lock; starting without it:" << places;
    if (dataFolder.isEmpty()) return;
    const unsigned kept = error_;
    holdFolder(name, dataFolder);
    if (error_ == ERROR_ALREADY_EXISTS) Close();
    else error_ = kept;
}

void SingleInstance::holdFolder(const QString& name, const QString& folder) {
    const QStringList places = FolderPlacesFor(name, folder);
    if (places.size() < 2) {
        qCWarning(lcFiles) << "no lock on the data folder" << folder << "; it is not there; starting without it";
        return;
    }
    // Both, where each can be had: the folder's own lock meets every start
    // that may read the folder, also one whose temporary folder is private
    // (a service's); the shared file meets every start whatever its rights
    // on the folder.
    const QByteArray own = QFile::encodeName(places[0]);
    unsigned sharedError = 0;
    const Place atFolder = tryFolder(own, folderFd_, error_);
    if (atFolder == Place::Busy) {
        folderPath_ = places[0];
        return;
    }
    const Place atShared = tryShared(QFile::encodeName(places[1]), own, sharedFd_, sharedError);
    if (atShared == Place::Busy) {
        folderPath_ = places[1];
        error_ = ERROR_ALREADY_EXISTS;
        return;
    }
    folderPath_ = places[atFolder == Place::Held ? 0 : 1];
    if (atFolder == Place::Held || atShared == Place::Held) {
        if (atFolder != Place::Held) qCDebug(lcFiles) << "the data folder's lock is" << places[1] << "alone";
        else if (atShared != Place::Held) qCDebug(lcFiles) << "the data folder's lock is the folder alone" << places[0];
        return;
    }
    error_ = sharedError;
    qCWarning(lcFiles) << "no lock on the data folder" << folder << "; starting without it:" << places;
}

SingleInstance::~SingleInstance() { Close(); }

void SingleInstance::Close() {
    for (int* fd : {&fd_, &folderFd_, &sharedFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

} // namespace plat
