#include "app/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// The handler may touch nothing else: the process has one set of signal handlers, so
// this state is the process's, not a world's.
volatile std::sig_atomic_t received = 0;
int wakeRead = -1, wakeWrite = -1;

void OnStop(int) {
    const int saved = errno;
    received = 1;
    if (wakeWrite >= 0) {
        const char byte = 1;
        (void)!::write(wakeWrite, &byte, 1);
    }
    errno = saved;
}

} // namespace

bool StopSignals::Install() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    // Interrupted waits come back early; the handler gives way to the default after one
    // signal, so a stop that hangs can still be ended.
    action.sa_flags = SA_RESETHAND;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

bool StopSignals::Received() {
    return received != 0;
}

int StopSignals::WakeFd() {
    return wakeRead;
}
