#pragma once

// While alive, the calling thread obeys file permission bits even when it runs as root
// (tests often run as root in containers and CI): the capabilities that let root ignore
// them are dropped from the thread's effective set and restored afterwards. The user
// stays the same, so every folder on the way to the test's files stays reachable. A
// normal user needs nothing.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ScopedUnprivileged
{
public:
    ScopedUnprivileged()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (::syscall (SYS_capget, &header, saved) != 0)
            return;

        __user_cap_data_struct lowered[2] = { saved[0], saved[1] };
        for (int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        dropped = ::syscall (SYS_capset, &header, lowered) == 0;
    }

    ~ScopedUnprivileged()
    {
        if (dropped)
            (void) ::syscall (SYS_capset, &header, saved);
    }

    ScopedUnprivileged (const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator= (const ScopedUnprivileged&) = delete;

private:
    __user_cap_header_struct header {};
    __user_cap_data_struct saved[2] {};
    bool dropped = false;
};
