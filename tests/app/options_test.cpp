// vantrel's command line: argument lists and what the parser makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

struct Parsed {
    CommandOutcome outcome;
    ProgramOptions options;
    std::string error;
};

// Gives the parser the same shape main would: argv[0] is the program's name and the words follow
// it. The command line is built on parsed.options, so the values it reads land in the struct that
// is returned.
Parsed parse(const std::vector<const char*>& words) {
    std::vector<const char*> argv{"vantrel"};
    argv.insert(argv.end(), words.begin(), words.end());
    Parsed parsed{};
    CommandLine line = programCommandLine(parsed.options);
    parsed.outcome = parseCommandLine(line, int(argv.size()), argv.data(), parsed.error);
    return parsed;
}

// The defaults -1 and 0 are values the table below sees refused on the command line, so neither
// can be confused with a number the user gave.
TEST(ProgramOptions, NoArgumentsIsTheShowAsItWas) {
    Parsed p = parse({});
    EXPECT_EQ(p.outcome, CommandOutcome::run);
    EXPECT_FALSE(p.options.window);
    EXPECT_EQ(p.options.displayIndex, -1);
    EXPECT_EQ(p.options.samples, 0);
    EXPECT_TRUE(p.options.paths.empty());
}

TEST(ProgramOptions, Table) {
    struct Case {
        std::vector<const char*> words;
        CommandOutcome outcome;
        const char* errorMentions; // a word the error must name, for the error cases
    };
    // Help wins over version even when it comes second. A number must be a whole word of digits:
    // "1e3" is an error, not display 1. The sample counts 0, 3 and 8 are refused, while 1 and 2
    // pass in this file.
    const Case cases[] = {
        {{"--help"}, CommandOutcome::help, nullptr},
        {{"--window", "--help"}, CommandOutcome::help, nullptr},
        {{"--version"}, CommandOutcome::version, nullptr},
        {{"--version", "--help"}, CommandOutcome::help, nullptr},
        {{"--window", "--display", "1", "--samples", "2", "--stats"}, CommandOutcome::run, nullptr},
        {{"--bogus"}, CommandOutcome::error, "--bogus"},
        {{"-w"}, CommandOutcome::error, "-w"},
        {{"--display"}, CommandOutcome::error, "--display"},
        {{"--display", "x"}, CommandOutcome::error, "--display"},
        {{"--display", "-1"}, CommandOutcome::error, "--display"},
        {{"--display", "1e3"}, CommandOutcome::error, "--display"},
        {{"--samples", "3"}, CommandOutcome::error, "--samples"},
        {{"--samples", "8"}, CommandOutcome::error, "--samples"},
        {{"--samples", "0"}, CommandOutcome::error, "--samples"},
        {{"a.xm", "--", "--window"}, CommandOutcome::run, nullptr},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.words);
        // The words are joined only to label a failing case, since the loop gives no other sign of
        // which row it is on.
        std::string words;
        for (const char* w : c.words)
            words += std::string(w) + " ";
        EXPECT_EQ(p.outcome, c.outcome) << words << p.error;
        if (c.errorMentions) {
            EXPECT_NE(p.error.find(c.errorMentions), std::string::npos) << words << p.error;
        }
    }
}

TEST(ProgramOptions, ValuesAndPathsInOrder) {
    // Options and paths are mixed on purpose: the paths must keep their order among themselves,
    // and "--" itself must not become one of them.
    Parsed p = parse({"--window", "b.mod", "--display", "2", "music", "--samples", "1", "--",
                      "--odd-name.xm", "--fullscreen"});
    EXPECT_EQ(p.outcome, CommandOutcome::run) << p.error;
    EXPECT_EQ(p.options.displayIndex, 2);
    EXPECT_EQ(p.options.samples, 1);
    // After "--" every word is a path, even one that looks like an option.
    EXPECT_TRUE(p.options.window);
    EXPECT_EQ(p.options.paths,
              (std::vector<std::string>{"b.mod", "music", "--odd-name.xm", "--fullscreen"}));
    // Before any "--" the same word is an option again, and it overrides the earlier --window.
    EXPECT_FALSE(parse({"--window", "--fullscreen"}).options.window);
}

} // namespace
