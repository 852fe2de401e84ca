#include "app/options.h"

CommandLine programCommandLine(ProgramOptions& o) {
    o = ProgramOptions{.displayIndex = -1};
    CommandLine line{
        .program = "vantrel",
        .synopsis = "[OPTION]... [FILE|FOLDER]...",
        .description =
            "A real-time audiovisual intro that doubles as a jukebox. With no arguments it\n"
            "plays its ten built-in songs full screen; given module files or folders of them,\n"
            "it plays those instead, in the order given. Keys: Left/Up previous song,\n"
            "Right/Down next song, Space pause, Escape fade out and quit.",
        .options = {},
        .positional =
            [&o](const char* word) {
                o.paths.emplace_back(word);
                return std::string();
            },
        .examples = "  vantrel\n"
                    "  vantrel --window ~/music/*.xm\n"
                    "  vantrel --list ~/music\n",
        .exitCodes = "  0    the show ended with Escape (or --help, --version, --list)\n"
                     "  1    no display, OpenGL 3.3 device, program or image\n"
                     "  2    a bad command line, or no playable module among the arguments\n"
                     "  255  no sound device\n",
    };
    line.options = {
        {"--window", nullptr, "run in a resizable 1024x768 window", setFlag(o.window)},
        {"--fullscreen", nullptr, "run full screen (the default)",
         [&o](const char*) {
             o.window = false;
             return std::string();
         }},
        {"--display", "N", "use monitor N (counted from 0)",
         [&o](const char* value) {
             long index = 0;
             std::string error = parseIntegerOption("--display", value, 0, 63, index);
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
    return line;
}
