// A private Xvfb for a test process: started on a display number it picks itself (-displayfd,
// so that parallel tests never race for one), DISPLAY pointed at it, stopped at the end.
#pragma once

#include <string>

#ifdef _WIN32
// Under wine the Windows stage gives the process a display of its own.
class XServer {
  public:
    bool start(std::string&) { return true; }
};
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class XServer {
  public:
    // False with the reason in `failure` when Xvfb does not start or names no display within
    // 10 s.
    bool start(std::string& failure) {
        int ready[2];
        if (pipe(ready) != 0) {
            failure = "no pipe for Xvfb";
            return false;
        }
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // -noreset: no reset when the last client leaves, which refuses connections for a
            // moment.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (pid < 0) {
            close(ready[0]);
            failure = "cannot start Xvfb";
            return false;
        }
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c;
        while (poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty()) {
            failure = "Xvfb named no display (is it installed?)";
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~XServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

  private:
    pid_t pid = -1;
};
#endif
