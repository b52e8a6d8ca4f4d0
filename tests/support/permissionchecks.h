#pragma once
// Root passes every permission check, so a read-only folder stops nobody
// running the tests as root. While this object lives the calling thread is
// held to the mode bits like any user: CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH leave its effective set and come back at the end.
// Capabilities belong to a thread, so only this one's file calls are
// checked.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

class PermissionChecks {
public:
    PermissionChecks() {
        if (!get(saved_)) throw std::runtime_error("capget failed");
        __user_cap_data_struct held[2] = {saved_[0], saved_[1]};
        held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (!set(held)) throw std::runtime_error("capset failed");
    }
    ~PermissionChecks() { set(saved_); }
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;

private:
    static bool get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct saved_[2] = {};
};

} // namespace testing_support
