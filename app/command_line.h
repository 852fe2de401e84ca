// Command lines of the programs: one table of options per program, parsed and explained by the
// same code, so that what --help says is what the parser accepts.
//
// A program describes itself in a CommandLine; parseCommandLine walks argv once, in order. An
// option takes its value from the next word ("--fps 30"); "--" ends the options, and every other
// word is handed to `positional` (files and folders). Handlers return an error text, or an empty
// string when the value is taken.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct CommandOption {
    const char* name;      // "--fps"
    const char* valueName; // "N" for an option with a value, null for a switch
    const char* help;      // one line for --help
    std::function<std::string(const char* value)> apply; // value is null for a switch
};

struct CommandLine {
    const char* program;     // "vantrel-render"
    const char* synopsis;    // the arguments after the program's name, for the usage line
    const char* description; // a paragraph for --help
    std::vector<CommandOption> options;
    // Words that are not options; null when the program takes none.
    std::function<std::string(const char* word)> positional;
    const char* examples;  // lines for --help, each a command
    const char* exitCodes; // lines for --help, "0  ..." each
};

enum class CommandOutcome {
    run,     // every word was taken
    help,    // --help was given: print the help, exit 0
    version, // --version was given (and no --help): print the name and version, exit 0
    error,   // the error text says what is wrong: print it with the usage line, exit 2
};

CommandOutcome parseCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                std::string& error);

// Parses, and answers --help (on standard output) and errors (on standard error) itself. Returns
// -1 when the program is to run, else the exit code to end with: 0 after --help, 2 after an error.
int takeCommandLine(const CommandLine& line, int argc, const char* const* argv);

void printCommandHelp(const CommandLine& line, std::FILE* out);
// "PROGRAM: ERROR" and the usage line, on standard error.
void printCommandError(const CommandLine& line, const std::string& error);

// Value parsers for handlers: the whole text must be a number within [min, max]. On failure they
// return an error naming the option and the range.
std::string parseNumberOption(const char* option, const char* text, double min, double max,
                              double& value);
std::string parseIntegerOption(const char* option, const char* text, long min, long max,
                               long& value);
// --samples N: 4, 2 or 1 samples per pixel.
std::string parseSamplesOption(const char* text, int& samples);

// Handlers for the plain cases: a switch that sets a field, an option that stores its text.
std::function<std::string(const char*)> setFlag(bool& field);
std::function<std::string(const char*)> setText(std::string& field);
