// vantrel-render's command line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/options.h"

struct RenderOptions {
    std::string out;           // --out DIR: where the pictures go
    double fps = 60;           // --fps N: frames per second of scene time
    double until = -1;         // --until T: the last frame's time, seconds; -1 none
    std::vector<double> shots; // --shot T: seconds
    std::vector<std::pair<double, int>> keyTimes; // --key T:KEY: seconds and key code
    std::multimap<long, int> keys;                // the same as frame -> key code, after parsing
    bool displayTextures = false; // --display-textures: the display texture beside each shot
    std::string wav;              // --wav FILE: the whole run's audio
    double report = 0;            // --report T: seconds between reports; 0 none
    std::string video;            // --video FILE: .mp4 or .mkv of the whole run
    long crf = 18;                // --crf N: the video's quality, lower is better
    int videoWidth = 0;           // --size WxH: the video's size; 0 the picture's own
    int videoHeight = 0;
    struct VideoPart {
        long first = 0, end = 0; // frames [first, end) counted from --start
        std::string path;
    };
    std::vector<VideoPart> videoParts; // --video-part A:B:FILE: pictures alone, for --jobs
    long jobs = 0;            // --jobs N: processes that draw a video's parts at once; 0 chosen
    int samples = 4;          // --samples N: samples per pixel, 4, 2 or 1; never adapts
    bool smoothEdges = false; // --smooth-edges: at 1 sample, smoothed as the live step-down does
    double start = 0;         // --start T: the first frame drawn, seconds of the show
    double clockStart = 0;    // --clock-start T: the scene clock's reading at frame 0, seconds
    bool recursive = false;   // --recursive: modules in folders below given folders too
    bool loop = false;        // --loop: user modules loop until a key instead of playing once
    bool noLevel = false;     // --no-level: user modules play at their own loudness
    PlayOrderOptions order;   // --shuffle, --repeat MODE
    std::vector<std::string> paths; // FILE|FOLDER: the playlist, in the order given
};

CommandLine renderCommandLine(RenderOptions& options);

long frameAt(double t, double fps);
