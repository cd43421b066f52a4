#pragma once

// Lets a test see file permissions stop the program even when the tests run as root.

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace without_permission_override_detail {

// The powers that let root read, search and write past a file's mode.
inline constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

// Gives up those powers for the calling thread: from its bounding set, so that no program it
// starts regains them, and from its effective and permitted sets. Capabilities belong to a
// thread, so the rest of the process keeps them.
inline bool giveUpOverrides() {
    for (int power : kOverrides) {
        if (::prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0) {
            return false;
        }
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (int power : kOverrides) {
        const unsigned bit = 1U << (power % 32);
        data[power / 32].effective &= ~bit;
        data[power / 32].permitted &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace without_permission_override_detail

// Runs `body` where a file's mode holds as it holds for any user: as it is when the tests do
// not run as root, else on a thread of its own that has given up root's overrides (programs
// it starts included). False, with `body` not run, when they could not be given up.
inline bool runWithoutPermissionOverride(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return true;
    }
    bool ran = false;
    std::thread([&] {
        if (without_permission_override_detail::giveUpOverrides()) {
            body();
            ran = true;
        }
    }).join();
    return ran;
}
