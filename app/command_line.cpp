/*
 * Walks argv once, calling the handlers of a program's option table as it goes, and prints the
 * help, version and error texts. parseCommandLine prints nothing and hands back an outcome;
 * takeCommandLine wraps it and turns the outcome into output and an exit code. Errors travel as
 * strings, empty for success, from the value parsers through the handlers to the walk, which stops
 * at the first one. What earlier words have set by then stays set.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/files/whole_file.h"

namespace {

const CommandOption* findOption(const CommandLine& line, const char* name) {
    for (const CommandOption& option : line.options)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

// For messages: %g keeps six significant digits, so 0.5 and 1000000 read "0.5 to 1e+06".
std::string rangeText(double min, double max) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%g to %g", min, max);
    return buffer;
}

} // namespace

CommandOutcome parseCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                std::string& error) {
    bool optionsEnded = false;
    bool helpAsked = false, versionAsked = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A lone "-" counts as a positional word. For an empty word the first test fails, so
        // word[1] is not read past its end.
        bool looksLikeOption = !optionsEnded && word[0] == '-' && word[1] != '\0';
        if (looksLikeOption && std::strcmp(word, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (looksLikeOption && std::strcmp(word, "--help") == 0) {
            // Noted rather than returned, so that the later words are still checked: "--help
            // --bogus" ends as an error.
            helpAsked = true;
            continue;
        }
        if (looksLikeOption && std::strcmp(word, "--version") == 0) {
            versionAsked = true;
            continue;
        }
        if (!looksLikeOption) {
            if (!line.positional) {
                error = std::string("unexpected argument \"") + word + "\"";
                return CommandOutcome::error;
            }
            error = line.positional(word);
            if (!error.empty()) return CommandOutcome::error;
            continue;
        }
        const CommandOption* option = findOption(line, word);
        if (!option) {
            error = std::string("unknown option ") + word;
            return CommandOutcome::error;
        }
        const char* value = nullptr;
        if (option->valueName) {
            if (i + 1 >= argc) {
                error = std::string(word) + " needs a value (" + option->valueName + ")";
                return CommandOutcome::error;
            }
            // Taken whatever it looks like, so "-5" can be a value; advancing i keeps the loop
            // from reading it again as an option.
            value = argv[++i];
        }
        error = option->apply(value);
        if (!error.empty()) return CommandOutcome::error;
    }
    // Help wins over version, whichever came first.
    return helpAsked      ? CommandOutcome::help
           : versionAsked ? CommandOutcome::version
                          : CommandOutcome::run;
}

int takeCommandLine(const CommandLine& line, int argc, const char* const* argv) {
    std::string error;
    switch (parseCommandLine(line, argc, argv, error)) {
    case CommandOutcome::help:
        printCommandHelp(line, stdout);
        return 0;
    case CommandOutcome::version:
        std::printf("%s %s\n", line.program, VANTREL_VERSION);
        return 0;
    case CommandOutcome::error:
        printCommandError(line, error);
        return 2;
    case CommandOutcome::run:
        break;
    }
    return -1;
}

void printCommandHelp(const CommandLine& line, std::FILE* out) {
    std::fprintf(out, "usage: %s %s\n\n%s\n\noptions:\n", line.program, line.synopsis,
                 line.description);
    std::fprintf(out, "  %-22s %s\n", "--help", "print this help and exit");
    std::fprintf(out, "  %-22s %s\n", "--version", "print the program's name and version and exit");
    for (const CommandOption& option : line.options) {
        std::string left = option.name;
        if (option.valueName) left += std::string(" ") + option.valueName;
        std::fprintf(out, "  %-22s %s\n", left.c_str(), option.help);
    }
    // The section's text must bring its own line breaks, the last included; null or empty leaves
    // the heading out too.
    if (line.examples && *line.examples) std::fprintf(out, "\nexamples:\n%s", line.examples);
    if (line.exitCodes && *line.exitCodes) std::fprintf(out, "\nexit codes:\n%s", line.exitCodes);
}

// The error echoes what was typed: its control bytes are shown escaped.
void printCommandError(const CommandLine& line, const std::string& error) {
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n(%s --help explains every option)\n", line.program,
                 printableName(error).c_str(), line.program, line.synopsis, line.program);
}

std::string parseNumberOption(const char* option, const char* text, double min, double max,
                              double& value) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    double parsed = std::strtod(text, &end);
    // Refuses empty text, a tail as in "30fps", and "1e999". The isfinite test is needed for
    // "nan", which would pass both range comparisons; `value` is untouched on failure.
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(parsed) || parsed < min ||
        parsed > max)
        return std::string(option) + " takes a number from " + rangeText(min, max) + ", not \"" +
               text + "\"";
    value = parsed;
    return {};
}

std::string parseIntegerOption(const char* option, const char* text, long min, long max,
                               long& value) {
    char* end = nullptr;
    errno = 0;
    // Base 10 throughout: "010" is ten, while "0x10" stops at the x and is refused.
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || parsed < min || parsed > max)
        return std::string(option) + " takes a whole number from " + std::to_string(min) + " to " +
               std::to_string(max) + ", not \"" + text + "\"";
    value = parsed;
    return {};
}

std::string parseSamplesOption(const char* text, int& samples) {
    long count = 0;
    std::string error = parseIntegerOption("--samples", text, 1, 4, count);
    // The range 1 to 4 lets 3 through, so it is turned away here.
    if (error.empty() && count == 3) error = "--samples takes 4, 2 or 1, not \"3\"";
    if (error.empty()) samples = int(count);
    return error;
}

// The handler keeps a reference: `field` must outlive every copy of it.
std::function<std::string(const char*)> setFlag(bool& field) {
    return [&field](const char*) {
        field = true;
        return std::string();
    };
}

// Needs an option with a valueName, since a switch's null cannot be assigned to a string; `field`
// must outlive the handler.
std::function<std::string(const char*)> setText(std::string& field) {
    return [&field](const char* value) {
        field = value;
        return std::string();
    };
}
