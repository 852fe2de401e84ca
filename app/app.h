// The shell: start-up and the frame loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "scene/state.h" // PlaylistEntry

struct EmbeddedAsset;

struct StartupMode {
    bool headless;             // a device without a window (tools and tests)
    bool blackPause;           // show the black frame for 1.5 s, as the program does
    bool offlineAudio;         // mix only when asked (modRenderOffline) instead of on a device
    uint64_t (*readTimer)();   // milliseconds since start; the scene clock starts at its reading
    void (*afterBlackFrame)(); // may be null; runs right after the black frame is presented
    bool windowed;             // with a window: a resizable one instead of full screen
    int displayIndex;          // with a window: the monitor, counted from 0; -1 the first
    int samples = 4;           // samples per pixel of the back buffer at most: 4, 2 or 1
    double startAt = 0;        // seconds the scene clock reads at its start (0 in the program)
    const EmbeddedAsset* model = nullptr; // the player model's 3DS file; null: the embedded one
};

// Runs the start-up sequence up to the first frame. Returns 0 when the frame loop may begin, or
// the program's exit code: -1 after an audio failure (reported in a message box), 1 when the
// machine cannot give a window, a device, a shader pair, a texture or a render target, or the
// model cannot be read (one line on standard error naming it), 2
// when none of the user's own modules plays (the playlist having changed since it was made).
int startUp(const StartupMode& mode);
// startUp in its two parts, for a frame loop that times the black pause itself (a page's):
// window, device, the black frame, resources and the rehearsal (0, or 1 as startUp), with the
// timer's reading when the black frame was shown; then sound, the first song and the scene clock
// (0, -1 or 2 as startUp).
int startDevice(const StartupMode& mode, uint64_t& blackFrameMs);
int startMusic(const StartupMode& mode);
// Frees the player model start-up read, and the meshes' entries whose names point into it: the
// last call of a run, after its last frame.
void freePlayerModel();
// The black pause's length: milliseconds from the black frame to the first song.
constexpr uint32_t blackPauseMs = 1500;

// The FILE|FOLDER arguments of vantrel and vantrel-render: makes the playlist of the user's own
// modules from them (a line on standard error for each entry left out) and, with `list`, prints
// the playlist (the built-in one without arguments) in the order it plays. `level` levels the
// modules' loudness. Returns -1 when the program goes on, else its exit code: 0 after the list, 2
// when none of the arguments gives a playable module.
int takeOwnMusic(const char* program, const std::vector<std::string>& paths, bool recursive,
                 bool loop, bool level, bool list, const PlayOrderOptions& order = {});

// Where the frame reads the keyboard, after the frame has been presented: `poll` (may be null)
// runs once, then `presses` gives the keys pressed since the previous frame's poll (virtual-key
// codes of window.h), in order, each press once, and `drops` (may be null) the files and
// folders dropped onto the window since then.
struct KeySource {
    void (*poll)();
    const std::vector<int>& (*presses)();
    const std::vector<std::string>& (*drops)() = nullptr;
};

// Files and folders dropped onto the window, taken in as the command line's are (the same checks
// and levels, a line on standard error for each left out): added to the end of the user's
// playlist, or in place of the built-in songs. Empty when none of them holds a playable module.
std::vector<PlaylistEntry> takeDroppedMusic(const std::vector<std::string>& paths);

// The desktop's media controls (MPRIS on Linux) for the program's frame loop: offered once the
// show runs, where the desktop has them (quietly nothing where not).
void openDesktopControls();
// The program's key source with the desktop's controls served beside the window: each poll reads
// the window's events, then the controls' requests, which come as the keys that do the same
// (Next as Right, PlayPause as Space, Stop as Escape, ...) or set the volume.
KeySource desktopKeySource();

// The passes of a frame, in order, for the benchmark's per-pass times.
enum FramePass {
    passRayFan,
    passMetaballs,
    passScroller,
    passDisplayLine,
    passGradient,
    passStars,
    passModel,
    passSparkles,
    passSongList,
    passNoteBars,
    passLogo,
    passFade,
    framePassCount
};
extern const char* const framePassNames[framePassCount];

// What the benchmark asks of a frame's passes; the program's frames ask nothing.
struct FramePassHooks {
    // When set, each pass adds its CPU time (milliseconds, the driver's queued work excluded)
    // here.
    double* times = nullptr;
    // With times set: wait for the driver around each pass, so that its time includes the
    // rasterizer's work (slows the frame down).
    bool finish = false;
    // The pass the frame leaves out (framePassCount: none), so that each pass can be weighed by
    // the frames without it. The picture is then no longer the show's.
    int skipped = framePassCount;
    // Draw the gradient and the stars before the player instead of keeping them off the samples
    // the player marks in the stencil: the same picture, so that the two orders can be weighed.
    bool backgroundFirst = false;
};

// One frame of the loop: clock from the timer reading (milliseconds since start), stage A, stage
// B, fade update, present, keyboard and song switching, exit check. Returns true when the program
// is to end: the audio has then been freed and the exit code is 0.
bool runFrame(uint64_t timerMs, const KeySource& keys, const FramePassHooks& hooks = {});
// The same frame without a picture: everything it changes in the scene (the clock, the heard
// hits, the metaballs' phase, the fade, the keyboard and song switching), nothing drawn. Frames
// replayed up to a time, then run, give the pictures a run from the start gives there. The
// program runs these while its window is hidden or minimised.
bool replayFrame(uint64_t timerMs, const KeySource& keys);

// Draws frames through every pass without showing them or changing the scene or the device, so
// that the driver has compiled every program and state variant before the first real frame.
// Start-up runs it during the black pause.
void rehearseFrames();

// The glow texture's texel (x, y) as a 0xAARRGGBB word.
uint32_t glowTexel(int x, int y);
