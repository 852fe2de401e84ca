/*
 * Builds the tables that the command line is parsed with. A row's callback writes into the
 * caller's options and returns an empty string, or the text of an error. The callbacks written out
 * here hold references, so the options struct must outlive the table. The play-order rows are
 * built apart and appended to the program's own.
 */
#include "app/options.h"

std::vector<CommandOption> playOrderOptions(PlayOrderOptions& order) {
    return {
        {"--shuffle", nullptr, "play the list in a random order, each song once a pass",
         setFlag(order.shuffle)},
        {"--repeat", "MODE",
         "at a song's end: none stops after the last, all wraps (the default), one repeats it",
         [&order](const char* value) {
             // The position of the word is the number stored, so the words must stay in
             // RepeatMode's order: "one" stores 2.
             const std::string word = value;
             const char* const modes[] = {"none", "all", "one"};
             for (int mode = 0; mode < 3; ++mode)
                 if (word == modes[mode]) {
                     order.repeat = mode;
                     return std::string();
                 }
             return "--repeat: \"" + word + "\" is not one of none, all, one";
         }},
    };
}

CommandLine programCommandLine(ProgramOptions& o) {
    // Resets the caller's struct first: fields not named here become false, 0 or empty, except
    // that the play order takes its own defaults, so repeat starts at 1.
    o = ProgramOptions{.displayIndex = -1};
    CommandLine line{
        .program = "vantrel",
        .synopsis = "[OPTION]... [FILE|FOLDER]...",
        .description =
            "A real-time audiovisual intro that doubles as a jukebox. With no arguments it\n"
            "plays its ten built-in songs full screen; given module files or folders of them,\n"
            "it plays those instead, in the order given. Keys: Left/Up previous song,\n"
            "Right/Down next song, Space pause, . and , 10 s forward and back, Escape fade\n"
            "out and quit.",
        .options = {},
        .positional =
            [&o](const char* word) {
                // Takes the word as it is; whether it leads to a playable module is found out when
                // the playlist is built.
                o.paths.emplace_back(word);
                return std::string();
            },
        .examples = "  vantrel\n"
                    "  vantrel --window ~/music/*.xm\n"
                    "  vantrel --list ~/music\n",
        .exitCodes = "  0    the show ended with Escape (or --help, --version, --list)\n"
                     "  1    no display, monitor or OpenGL 3.3 device, or a program, texture,\n"
                     "       render target or model it cannot make (one line names it)\n"
                     "  2    a bad command line, or no playable module among the arguments\n"
                     "  255  no sound device\n",
    };
    line.options = {
        {"--window", nullptr, "run in a resizable 1024x768 window", setFlag(o.window)},
        {"--fullscreen", nullptr, "run full screen (the default)",
         [&o](const char*) {
             // Clears the flag that --window sets, so whichever of the two is parsed later wins.
             o.window = false;
             return std::string();
         }},
        {"--display", "N", "use monitor N (counted from 0)",
         [&o](const char* value) {
             long index = 0;
             std::string error = parseIntegerOption("--display", value, 0, 63, index);
             // Copied only without an error, so a refused value leaves the earlier choice in
             // place.
             if (error.empty()) o.displayIndex = int(index);
             return error;
         }},
        {"--samples", "N", "samples per pixel, 4, 2 or 1 (default: 4, fewer when too slow)",
         [&o](const char* value) { return parseSamplesOption(value, o.samples); }},
        {"--stats", nullptr, "print frame figures on standard error once a second",
         setFlag(o.stats)},
        {"--list", nullptr, "print the playlist (row, title, format, channels, length) and exit",
         setFlag(o.list)},
        {"--recursive", nullptr, "look for modules in the folders below given folders too",
         setFlag(o.recursive)},
        {"--loop", nullptr, "loop each of your own modules until a key (default: play once)",
         setFlag(o.loop)},
        {"--no-level", nullptr, "play your own modules at their own loudness (default: levelled)",
         setFlag(o.noLevel)},
    };
    // The rows can be moved out because the returned vector lives until the loop ends; their
    // callbacks still write to the caller's struct, not to a copy.
    for (CommandOption& option : playOrderOptions(o.order))
        line.options.push_back(std::move(option));
    return line;
}
