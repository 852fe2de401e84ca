// The error box on Linux: SDL's, shown from a child process in a process group of its own.
#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/window/error_box.h"

namespace {

void endBoxGroup(int) {
    kill(0, SIGKILL);
}

} // namespace

void showErrorBox(const char* text, const char* caption, SDL_Window* parent) {
    // SDL shows the box from a process of its own, which would outlive the program. The box is
    // shown from a child in a process group of its own, which the program's end, by any signal,
    // ends whole.
    const pid_t programPid = getpid();
    pid_t child = fork();
    if (child < 0) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
        return;
    }
    if (child == 0) {
        setpgid(0, 0);
        std::signal(SIGTERM, endBoxGroup);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != programPid) _exit(0);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}
