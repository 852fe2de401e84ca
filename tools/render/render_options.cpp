/*
 * Builds the command line's description: help texts plus one handler an option, each bound to the
 * caller's RenderOptions. Nothing is parsed here; values reach the options only when the handlers
 * run later, in whatever order the arguments come. The handlers written here return an error text,
 * empty on success, and check a value before adding it to a list. Times stay in seconds, and
 * frameAt turns them into frame numbers once the frame rate is known.
 */
#include "tools/render/render_options.h"

#include <cmath>
#include <cstdio>

#include "platform/window/window.h"

namespace {

// About 115 days of scene time: long enough for any run, short enough that frame numbers stay
// exact.
constexpr double longestTime = 1e7;

// Matches exactly, case included, and gives -1 for an unknown or empty name. The accepted names
// are also spelled out in the help and in the error text of --key, so a new key has to be added in
// all three places.
int keyCode(const std::string& name) {
    if (name == "left") return keyLeft;
    if (name == "right") return keyRight;
    if (name == "up") return keyUp;
    if (name == "down") return keyDown;
    if (name == "escape") return keyEscape;
    if (name == "space") return keySpace;
    if (name == "period") return keyPeriod;
    if (name == "comma") return keyComma;
    if (name == "bracketleft") return keyLeftBracket;
    if (name == "bracketright") return keyRightBracket;
    if (name == "plus") return keyPlus;
    if (name == "minus") return keyMinus;
    if (name == "m") return keyM;
    return -1;
}

// The range begins at 0, which keeps the -1 that o.until starts with free to mean that no end was
// given.
std::string parseTime(const char* option, const char* text, double& t) {
    return parseNumberOption(option, text, 0, longestTime, t);
}

} // namespace

// Rounds to the nearest frame, halves away from zero: 2.5 s at 60 fps is frame 150, and 0.5 s at
// 25 fps is 12.5, so frame 13.
long frameAt(double t, double fps) {
    return std::lround(t * fps);
}

// The handlers hold references into o, so o must outlive the returned CommandLine and stay at the
// same address.
CommandLine renderCommandLine(RenderOptions& o) {
    // Clears what an earlier use left behind, so that the lists start empty and options not given
    // keep their defaults.
    o = RenderOptions{};
    CommandLine line{
        .program = "vantrel-render",
        .synopsis = "[--out DIR] [OPTION]... [FILE|FOLDER]...",
        .description =
            "Runs the intro's real frame pipeline headless at a fixed frame rate, with the\n"
            "music mixed offline in step, and writes pictures and sound. Frame k shows the\n"
            "scene at round(k x 1000 / fps) ms. A shot at time T is frame round(T x fps),\n"
            "written to DIR/frame-T.png (and DIR/display-T.png with --display-textures), T with "
            "three\n"
            "decimals. The run ends after the last shot or key, at --until, or at an Escape.\n"
            "--start T replays the frames before T without drawing them (music, events),\n"
            "so that the frames from T on are those of a run from the start; --clock-start T\n"
            "only sets the scene clock, for a look far into a long run without its history.\n"
            "Either way shot, key and until times count from the first frame drawn.\n"
            "Module files or folders given play instead of the built-in songs.",
        .options = {},
        .positional =
            [&o](const char* word) {
                o.paths.emplace_back(word);
                return std::string();
            },
        .examples = "  vantrel-render --out shots --shot 3 --shot 10 --display-textures --wav "
                    "shots/music.wav\n"
                    "  vantrel-render --video show.mp4 --until 60\n"
                    "  vantrel-render --out shots --shot 10 --wav shots/mine.wav ~/music/song.xm\n",
        .exitCodes = "  0    everything asked for was written\n"
                     "  1    a picture, sound or video could not be made or written, or an\n"
                     "       output is a folder, a pipe or a device (refused before the run)\n"
                     "  2    a bad command line (an unknown video type too), or no playable\n"
                     "       module among the arguments\n"
                     "  130  stopped by Ctrl-C (129 SIGHUP, 143 SIGTERM); the video and the\n"
                     "       sound hold the frames made so far\n",
    };
    line.options = {
        {"--out", "DIR", "folder for the pictures (created when missing)", setText(o.out)},
        {"--fps", "N", "frames per second of scene time (default 60)",
         [&o](const char* value) { return parseNumberOption("--fps", value, 1, 1000, o.fps); }},
        {"--until", "T", "run until scene time T seconds (a video lasts T exactly)",
         [&o](const char* value) { return parseTime("--until", value, o.until); }},
        {"--shot", "T", "write the frame at T seconds (may be repeated)",
         [&o](const char* value) {
             // Parsed into a local first, so a bad time adds nothing. Shots keep the order of the
             // arguments, neither sorted nor freed of duplicates.
             double t = 0;
             std::string error = parseTime("--shot", value, t);
             if (error.empty()) o.shots.push_back(t);
             return error;
         }},
        {"--key", "T:KEY",
         "press KEY (left, right, up, down, escape, space, period, comma, "
         "bracketleft, bracketright, plus, minus, m) at T seconds",
         [&o](const char* value) {
             std::string k = value;
             // Splits at the first colon: "2.5:left" gives the time "2.5" and the key "left". The
             // key is looked up before the time is parsed, so when both are bad the message is
             // about the key.
             size_t colon = k.find(':');
             if (colon == std::string::npos) return std::string("--key takes T:KEY");
             int code = keyCode(k.substr(colon + 1));
             if (code < 0)
                 return "--key: \"" + k.substr(colon + 1) +
                        "\" is not one of left, right, up, down, escape, space, period, comma, "
                        "bracketleft, bracketright, plus, minus, m";
             double t = 0;
             std::string error = parseTime("--key", k.substr(0, colon).c_str(), t);
             // Kept in seconds rather than as a frame, because a --fps later on the command line
             // would change the frame number.
             if (error.empty()) o.keyTimes.push_back({t, code});
             return error;
         }},
        {"--display-textures", nullptr, "also write the display texture of each shot",
         setFlag(o.displayTextures)},
        {"--wav", "FILE",
         "write the whole run's audio (44,100 Hz, 16-bit stereo; up to 6 h 45 min)",
         setText(o.wav)},
        {"--report", "T", "print memory, non-finite vertices and silence every T seconds",
         [&o](const char* value) {
             std::string error = parseTime("--report", value, o.report);
             // parseTime lets 0 through, but in o.report 0 means no reports, so asking for it is
             // refused rather than silently ignored.
             if (error.empty() && o.report <= 0) error = "--report takes a time above 0";
             return error;
         }},
        {"--video", "FILE", "encode the run into FILE: .mp4 (H.264, AAC) or .mkv (H.264, FLAC)",
         setText(o.video)},
        {"--jobs", "N",
         "draw the video in N parts at once, a process each (default: the cores over two)",
         [&o](const char* value) { return parseIntegerOption("--jobs", value, 1, 64, o.jobs); }},
        {"--video-part", "A:B:FILE",
         "keep frames A to B (not B) raw in FILE, a part for --jobs (from the third on, each "
         "begun once the one two before is gone)",
         [&o](const char* value) {
             RenderOptions::VideoPart part;
             int used = 0;
             // The %n stores how many characters were read but does not count towards sscanf's
             // result, so 2 means both numbers were found. "0:300" also gives 2, but leaves used
             // at 0 because the second colon never matched; hence the separate test. Parts must
             // come in ascending order without overlap: after 0:300 a part may start at 300, not
             // at 299. Gaps are allowed.
             if (std::sscanf(value, "%ld:%ld:%n", &part.first, &part.end, &used) != 2 ||
                 used == 0 || part.first < 0 || part.end <= part.first || !value[used] ||
                 (!o.videoParts.empty() && part.first < o.videoParts.back().end))
                 return "--video-part takes A:B:FILE, frames from A on and before B, after any "
                        "part before it, not \"" +
                        std::string(value) + "\"";
             // For "0:300:a.nut" used is 6, so the path is "a.nut". Everything after the second
             // colon belongs to it, further colons included.
             part.path = value + used;
             o.videoParts.push_back(part);
             return std::string();
         }},
        {"--crf", "N", "video quality, 0 (lossless) to 51 (default 18)",
         [&o](const char* value) { return parseIntegerOption("--crf", value, 0, 51, o.crf); }},
        {"--size", "WxH", "video size, the picture letterboxed into it (default 1024x768)",
         [&o](const char* value) {
             int width = 0, height = 0;
             char rest = 0;
             // The %c catches trailing text: "1280x720" converts two items and passes, "1280x720p"
             // converts three and is refused. Odd sizes are refused because the video's colour
             // planes have half the width and height.
             if (std::sscanf(value, "%dx%d%c", &width, &height, &rest) != 2 || width < 16 ||
                 height < 16 || width > 7680 || height > 4320 || width % 2 || height % 2)
                 return "--size takes WxH, even numbers from 16x16 to 7680x4320, not \"" +
                        std::string(value) + "\"";
             // Set only after both numbers passed, so the pair is never half changed; 0 in both
             // still means that no size was given.
             o.videoWidth = width;
             o.videoHeight = height;
             return std::string();
         }},
        {"--samples", "N", "samples per pixel, 4, 2 or 1 (default 4)",
         [&o](const char* value) { return parseSamplesOption(value, o.samples); }},
        {"--smooth-edges", nullptr,
         "with --samples 1, smooth the edges as the live program does at 1 sample",
         setFlag(o.smoothEdges)},
        {"--start", "T", "begin at T seconds of the show, the frames before replayed unseen",
         [&o](const char* value) { return parseTime("--start", value, o.start); }},
        {"--clock-start", "T",
         "the scene clock reads T at the first frame, without the time before",
         [&o](const char* value) { return parseTime("--clock-start", value, o.clockStart); }},
        {"--recursive", nullptr, "look for modules in the folders below given folders too",
         setFlag(o.recursive)},
        {"--loop", nullptr, "loop each of your own modules until a key (default: play once)",
         setFlag(o.loop)},
        {"--no-level", nullptr, "play your own modules at their own loudness (default: levelled)",
         setFlag(o.noLevel)},
    };
    // The shuffle's order is always the same: the pictures depend on the arguments alone.
    for (CommandOption& option : playOrderOptions(o.order))
        line.options.push_back(std::move(option));
    return line;
}
