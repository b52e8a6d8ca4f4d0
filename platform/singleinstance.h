#pragma once
// A named object per user that a second start finds. It lives as long as
// the process that made it: the lock is the kernel's, so a killed process
// leaves nothing that stops the next start.
#include <QString>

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
    void Close();

    // Where the object of that name lives: $XDG_RUNTIME_DIR, else the
    // user's cache folder; empty when there is neither (tests).
    static QString PathFor(const QString& name);

private:
    int fd_ = -1;
    unsigned error_ = 0;
};

} // namespace plat
