#pragma once
// Crash tests: runs one launch in a child process with a fail point set to kill, as a crash or
// a power cut would end it. The child ends with status 0 when the launch returns, 3 when it
// throws.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

// True when the child died by SIGKILL.
inline bool KilledAt(const std::string& point, const std::function<void()>& launch) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ORV_FAIL_POINT", (point + "=kill").c_str(), 1);
        try {
            launch();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace testsupport
