// POSIX hands a program its arguments and standard streams as they are: nothing to adopt.
#include "platform/process/process.h"

#include <csignal>
#include <initializer_list>

void adoptProcessStart(int&, char**&) {}

void catchEndingSignals(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

const char* endingSignalName(int signal) {
    return signal == SIGINT ? "Ctrl-C" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}
