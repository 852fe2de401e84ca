// What a program does first on a system that does not hand it UTF-8 arguments and standard
// streams: on Windows the arguments are taken again from the wide command line as UTF-8, and a
// program built without a console of its own (so that none pops up from Explorer) writes to
// the console it was started from, unless its output already goes to a pipe or a file.
#pragma once

void adoptProcessStart(int& argc, char**& argv);

// The signals that end a run go to `handler`, which stays in place for a second one: Ctrl-C and
// SIGTERM, and SIGHUP where the system has it.
void catchEndingSignals(void (*handler)(int));

// How messages name such a signal: "Ctrl-C", "SIGTERM" or "SIGHUP".
const char* endingSignalName(int signal);
