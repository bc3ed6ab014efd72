// Running a check as an ordinary user.
#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace tervale::test {

// Runs a check as an ordinary user and returns what it returned: as root,
// whom file permissions stop from nothing, the check runs in a child process
// that gave up root for the unprivileged user 65534 first (100 when it could
// not, 101 when the child did not exit).
inline int RunUnprivileged(const std::function<int()>& check)
{
    if (::geteuid() != 0) {
        return check();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(100);
        }
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

} // namespace tervale::test
