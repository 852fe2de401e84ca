// What a program does first on a system that does not hand it UTF-8 arguments and standard
// streams: on Windows the arguments are taken again from the wide command line as UTF-8, and a
// program built without a console of its own (so that none pops up from Explorer) writes to
// the console it was started from, unless its output already goes to a pipe or a file.
#pragma once

#include <string>
#include <vector>

void adoptProcessStart(int& argc, char**& argv);

// The signals that end a run go to `handler`, which stays in place for a second one: Ctrl-C and
// SIGTERM, and SIGHUP where the system has it.
void catchEndingSignals(void (*handler)(int));

// How messages name such a signal: "Ctrl-C", "SIGTERM" or "SIGHUP".
const char* endingSignalName(int signal);

// A program run beside this one, to wait for and to signal.
struct ChildProcess {
    long long id = -1;      // the system's process id; -1 none
    void* handle = nullptr; // Windows' handle of the process
};

// The path of this program's executable; empty when the system does not say.
std::string ownProgramPath();

// Starts arguments[0] with the arguments after it (no shell between), its standard output
// discarded and its errors written to the file `log`, in a process group of its own so that a
// terminal's Ctrl-C reaches it only as this program hands it on. False with the reason in
// `error`.
bool startProcess(const std::vector<std::string>& arguments, const std::string& log,
                  ChildProcess& child, std::string& error);

// Hands one of the ending signals on; safe in a signal handler. Windows has no such signals
// between processes: the child ends at once with 128 + the signal's number.
void signalProcess(const ChildProcess& child, int signal);

// Whether the child has ended, and then its exit code as waitProcess gives it; no waiting.
bool processEnded(ChildProcess& child, int& code);

// Waits for the child to end: its exit code, 128 + the signal's number when a signal ended it,
// -1 when it cannot be waited for.
int waitProcess(ChildProcess& child);

// Whether the process that started this one has ended since the first call, which should come
// early: a program waiting on its parent's work stops waiting then.
bool parentProcessEnded();

// Sets the environment variable `name` for this program and those it starts, unless it is set.
void setEnvironmentDefault(const char* name, const std::string& value);
