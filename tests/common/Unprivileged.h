#pragma once

// While it lives, files are opened as the user nobody when the process runs as root, as the
// system checks permissions by the effective user: root reads every file, so a folder a test
// made unreadable is unreadable to the program only this way. Not root, nothing changes.
//
// Whatever the test reads in that time must be open to others (a temporary folder is not).

#include <unistd.h>

class Unprivileged
{
public:
    Unprivileged()
    {
        if (::geteuid() == 0)
            m_switched = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        if (m_switched) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

private:
    bool m_switched = false;
};
