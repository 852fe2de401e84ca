// The scene's one global state record, nested by subsystem, zero at process start and again
// after resetState().
//
// It sits below the subsystems (music, text, metaballs, model, effects) and above the platform
// layers: every subsystem reads it, a few write it, and it knows nothing of the shell that runs
// the frame. Each group says who writes it and who reads it.
//
// Fields shared between the main thread and the audio mixing thread (sceneTime, currentSong, the
// found accents) are Relaxed<> atomics: plain-looking loads and stores with relaxed order, so there
// is no lock, no fence and no data race; the queue of heard hits hands its slots over with its
// own acquire and release. Everything else is main thread only.
// Every mutable thing the subsystems keep is here, their private records too, so that one call
// starts the scene over; the platform layers keep records of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"

// An atomic read and written with relaxed order, usable like the plain value it holds.
template <typename T> struct Relaxed {
    std::atomic<T> value{};
    operator T() const { return value.load(std::memory_order_relaxed); }
    Relaxed& operator=(T v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
};

struct FontTexture {
    GfxTexture* texture;
    float insetU; // 1 / width of the created texture's level 0
    float insetV; // 1 / height of the created texture's level 0
};

struct ShaderPair {
    GfxVertexProgram* vertex;
    GfxPixelProgram* pixel;
};

// One entry of the user's own playlist.
struct PlaylistEntry {
    std::string path;   // the module file; empty for a built-in song
    std::string title;  // as shown: characters of the fonts, lower case, at most a row's length
    std::string format; // "XM", "MOD", "S3M", "IT", else the decoder's name for the format
    int channels;
    uint32_t lengthMs;       // one pass through the module
    std::string listedTitle; // the title with its case kept, as --list prints it
    uint32_t subsong = 0;    // the module's subsong this row plays, 0 the first
};

// The song list's ten-row window over a longer playlist.
struct PlaylistWindow {
    int top;        // the entry in the window's first row
    int fromRow;    // the window row the highlight bar slides from
    int fromLength; // the title length of the entry it slides from
};

// A hit queued by the instrument callback until it is heard.
struct QueuedHit {
    float time; // scene time at which the tick is heard
    uint8_t note;
    uint8_t accents;
};

struct MetaballScene; // metaballs/metaballs.h
struct Model;         // model/model.h

struct ModelMeshEntry {
    GfxMesh* mesh;
    const char* name; // the model object's own name text, alive for the whole run
};

struct DemoState {
    // Written by start-up, read by every pass; main thread only.
    struct Graphics {
        SDL_Window* window; // null when headless
        GfxSurface* backBuffer;
        GfxTexture* displayTexture; // 512 x 512 render target shown on the model's screen
        GfxSurface* displaySurface;
        GfxTexture* glowTexture; // 64 x 64, white with a radial alpha falloff
        FontTexture scrollerFont;
        FontTexture displayFont;
        GfxTexture* logoTexture;
        GfxTexture* previousIcon;
        GfxTexture* menuIcon;
        GfxTexture* nextIcon;
        GfxTexture* playPauseIcon;
        ShaderPair metaballShaders;
        ShaderPair modelShaders;
        Mat4 mainProjection;   // 75 degrees vertical, aspect 4:3, near 1, far 1024
        Mat4 squareProjection; // the same with aspect 1
    } gfx;

    // Written by the frame loop (start-up sets startSeconds); read by the passes, and sceneTime
    // also by the instrument callback on the mixing thread.
    struct Clock {
        int64_t originMs;         // timer reading the clock counts from: 0, moved in 2-hour steps
        float startSeconds;       // seconds at start-up, taken just after song 0 started
        Relaxed<float> sceneTime; // seconds since startSeconds; constant during a frame
        float frameDelta;         // seconds, sceneTime minus the previous frame's
        bool songStarted;         // a song started since the previous frame (app/clock.cpp)
        uint32_t loopsSeen;       // the playing song's loop count at the previous frame
    } clock;

    // Written by the frame loop and the model pass, read by the passes after them; main thread.
    Mat4 viewMatrix;
    Mat4 worldMatrix;

    // currentSong, currentTitle, songStartTime, switchDirection, syncHandles: written by the song
    // switch on the main thread. The hit times: recorded on the main thread at the start of each
    // frame, from the hits the instrument callback queued on the mixing thread once they are heard
    // (music/heard_hits.cpp), and read by the passes; currentSong is read by that callback too.
    // ownMusic and the found accent instruments: written by the song switch, read by the
    // callback. paused, pausedAt, pausedSeconds, seekedSeconds, noteBarShift, the volume and the
    // levels: main thread only.
    struct Music {
        Relaxed<int32_t> currentSong; // entry of the playlist: row 0..9 of the song table when
                                      // the built-in songs play
        const char* currentTitle;     // the current song's title as shown, alive until the
                                      // next switch
        float songStartTime;          // seconds, sceneTime of the last switch; 0 before it
        int32_t switchDirection;      // -1 previous, +1 next, 0 before the first switch
        uint32_t syncHandles[32];     // main thread only
        float noteHitTime[120];       // seconds, sceneTime at which each note was last heard
        float accentTimeA;            // seconds, latest hit of the song's accent-A instrument
        float accentTimeB;            // seconds, latest hit of the song's accent-B instrument
        Relaxed<bool> ownMusic;       // the user's modules play: accents by the found ones
        // Per order position of the playing module: the instrument from 1 found for accent A
        // and for accent B while that position plays; 0 none.
        Relaxed<uint8_t> foundAccentA[modMaxOrderPositions];
        Relaxed<uint8_t> foundAccentB[modMaxOrderPositions];
        bool paused;            // Space: the music stands still
        float pausedAt;         // seconds, sceneTime when the pause began
        float pausedSeconds;    // seconds the current song has stood paused, ended
                                // pauses only
        float seekedSeconds;    // seconds the current song's seeks moved it on (back: negative)
        std::string scrollText; // the scroller's text while an own module plays; empty: the
                                // built-in one
        int32_t noteBarShift;   // notes the bars' 60-note window is moved up from
                                // 30..89; 0 for the built-in songs
        float volumeDrop;       // dB the user's volume lies below full, 0..maxVolumeDrop
        bool muted;             // m: silent, the volume kept for unmuting
        bool volumeChanged;     // the volume changed at least once (its overlay may show)
        float volumeShownAt;    // seconds, sceneTime of the latest change, for its overlay
        bool levelling;         // the user's modules are levelled (no --no-level)
        bool waitForLevel;      // a song starts only once its level is measured (offline renders,
                                // which must not depend on timing)
        bool levelPending;      // a measure runs whose level the player has not got yet
        Relaxed<bool> levelMeasured; // set by the measure once measuredLevel holds its result
        float measuredLevel; // the playing module's level gain, written by the measure beside
                             // the main thread, read once it has been joined

        // The hits queued by the mixing thread until they are heard (music/heard_hits.cpp): one
        // writer, one reader, each counter written by one side only.
        struct HeardHits {
            static constexpr uint32_t capacity = 4096; // far more than a few buffers of ticks
            QueuedHit ring[capacity];
            std::atomic<uint32_t> written; // hits queued so far, by the mixing thread
            std::atomic<uint32_t> taken;   // hits recorded so far, by the main thread
        } heard;
    } music;

    // The playlist of the user's own modules (music/playlist.cpp): written by start-up and the
    // song switch, read by the song list; main thread.
    struct Playlist {
        bool own;       // the user's modules play instead of the built-in songs
        bool loop;      // each of the user's modules loops until a key (--loop)
        bool recursive; // folders are taken with the folders below them (--recursive)
        std::vector<PlaylistEntry> entries;
        PlaylistWindow window;
        // The order the rows play in (music/playlist.cpp): rows, each once a pass.
        std::vector<int> order;
        int orderAt;          // the playing row's place in the order
        bool shuffle;         // each pass in an order of its own
        int repeat;           // RepeatMode (music/playlist.h)
        uint64_t shuffleSeed; // the first pass's order comes from it, each next pass from one more
        uint32_t pass;        // passes through the list begun before the playing one
        int fromRow;          // the built-in list: the row the bar slides from
    } playlist;

    // The metaball pass's own (metaballs/metaballs.cpp); main thread.
    struct Metaballs {
        MetaballScene* scene; // created at start-up, lives for the whole run
        float phase;          // accumulated; drops whole periods when the clock's origin moves
    } metaballs;

    // The passes' vertex arrays, filled at start-up or by their pass each frame; main thread.
    struct Effects {
        // Centre, then two rim points per wedge (wedge i: records 1 + 2i and 2 + 2i), as a fan.
        ColorVertex rayFan[65];
        // One star: five records of six vertices (inner triangle, then the point), as a list.
        ColorVertex starMesh[30];
        // 120 squares of two triangles; squares 0..59 are the bottom row, 60..119 the top row.
        ColorVertex noteSquares[720];
        // The swarm around the model, rebuilt by drawSparkles (or fillSparklePoints) every frame.
        ColorVertex sparklePoints[256];
    } effects;

    // Written by the frame loop's keyboard and fade steps, read by the fade pass; main thread.
    struct Input {
        float fadeLevel; // opacity of the black fade quad; 1 at the first frame
        bool exiting;    // set by Escape
    } input;

    // The desktop's media controls (app/desktop_controls.cpp), kept by the program's poll;
    // main thread.
    struct DesktopControls {
        std::vector<int> presses; // this poll's keys: the window's, then the controls' requests
        int32_t seekedSong;       // the song and its seekedSeconds as the controls last saw
        float seekedSeconds;      // them: a change within one song is a seek to announce
    } desktop;

    // Written by start-up (the model's meshes), read by the model pass; main thread.
    std::vector<ModelMeshEntry> modelMeshes; // one per model object, in file order
    Model* playerModel; // what the meshes were made from; their names point into it
};

extern DemoState state;

// Makes the record zero again, as at process start. No mixing thread may be running: the module
// player is freed or was never started. What the record points to (the device's textures, the
// metaball scene) is the caller's to free or keep.
void resetState();
