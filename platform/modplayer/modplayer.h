// The module player: one current module played from memory, looped or once through, and
// watched by instrument syncs. The built-in songs are Extended Modules and "M.K." modules and are
// held to those two formats; files given by the user may be in any format the decoder reads.
//
// Threads: every operation here is called from the main thread only. Mixing happens on the audio
// device's thread (or, offline, inside modRenderOffline on the caller's thread); sync callbacks
// run there. Main-thread changes (load, free, sync changes) and the mixer never see each other
// half-done, and no lock of ours that the main thread could wait on for long is held while a
// callback runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Called on the mixing thread on every note struck by a watched instrument.
// data: low 16 bits the note, 0 to 119 with C-0 = 0; high 16 bits the note's volume (0 to 64).
// user: the value given at registration. The callback must not block or call this layer.
using ModSyncProc = void (*)(uint32_t handle, uint32_t data, uint32_t user);

constexpr uint32_t modLoadLoop = 4;          // start over at the end
constexpr uint32_t modLoadSensitiveRamp = 2; // volume ramping on every volume change (the
                                             // decoder's mixer always ramps them)
constexpr uint32_t modLoadAnyFormat = 0x100; // any format the decoder reads (XM and MOD files
                                             // still pass their structure checks)
constexpr uint32_t modSyncInstrument = 1;    // sync type: an instrument is played

// The library version this program works with answers 2.
uint32_t modGetVersion();
// Opens the default output device (device -1; 1, 2, ... are the system's output devices in
// SDL's order) at the given rate, 16-bit stereo. Non-zero on success, zero when no device can be
// opened, the rate is outside 4,000..49,170 Hz or the layer is already initialised.
int modInit(int device, uint32_t frequency, uint32_t flags);
// Why the last modInit failed, in SDL's words; empty when it gave none.
std::string modInitFailure();
// Opens no device: the mixer runs only inside modRenderOffline. Succeeds unless the rate is
// outside 4,000..49,170 Hz or the layer is already initialised.
int modInitOffline(uint32_t frequency);
// Stops the output and releases everything, the current module included. A device is first
// brought down to silence (at most about a fifth of a second), so that the end makes no click.
void modFree();
// The output's volume: 0 silent to 1 full (the level after initialisation). The mixer moves to
// a new level gradually across the next block it mixes, so that changes make no click.
void modSetVolume(float level);
// A gain on top of the volume that evens out the loudness of modules: 0 to 16 (1 after
// initialisation); what it lifts beyond full scale saturates. Moves as gradually as the volume.
void modSetLevel(float gain);

// The bytes (memory = 1; `length` bytes from bytes + offset) become the one current module,
// replacing (and freeing) one still loaded. Non-zero on success; on failure (empty, truncated,
// unknown or hostile bytes, or no initialisation) nothing is loaded and modMusicIsActive answers
// zero. The bytes are copied. A loaded module is silent until modMusicPlay.
int modMusicLoad(int memory, const void* bytes, uint32_t offset, uint32_t length, uint32_t flags);
// Plays the current module from its start, also when it has played before; its syncs stay.
// Zero when no module is loaded.
int modMusicPlay();
// Before the current module first plays: it plays subsong `subsong` instead (a sequence of its
// order list that loops on itself, as the decoder finds them; 0 the first, where a module starts
// anyway), its restarts and seeks too. Zero when none is loaded, it has played, or it has no
// such subsong.
int modMusicSelectSubsong(uint32_t subsong);
// Frees the current module; harmless when none is loaded. Its syncs are removed with it.
void modMusicFree();
// Paused, the mixer writes silence and the current module stands still (its syncs do not fire);
// resumed, it goes on where it stood. A newly loaded module starts unpaused.
void modMusicPause(bool paused);
// Non-zero while a module is loaded and playing (also while paused): from modMusicPlay until it is
// freed, or, loaded without the loop flag, until the order list ends.
int modMusicIsActive();

// Times the current module has passed its loop point (its end, starting over) since it started
// playing; 0 when none is loaded.
uint32_t modMusicLoopCount();

// One pass through the current module's order list in milliseconds, as the decoder estimates it;
// 0 when none is loaded.
uint32_t modMusicLengthMs();
// Milliseconds into the current pass that the output plays now: what the mixer has reached, less
// the output's latency (never below the pass's start). 0 when none is loaded.
uint32_t modMusicPositionMs();
// Moves the playing module to `ms` into its current pass (at most its length), exactly where a
// run from the start would be there: a fresh decoder plays the module up to that point unheard
// (about a millisecond per second of music) and then takes over from the old one, keeping the
// syncs, the loop count and the pause. `onSwap` (may be null) runs on the calling thread with the
// mixer held off, right as the new position takes over. Zero when no module is playing.
int modMusicSeek(uint32_t ms, void (*onSwap)());

// Holds the mixer off (and so every sync callback) until modUnlockMixer, for a brief change on
// the main thread to what the callbacks read or write. Does nothing without a device.
void modLockMixer();
void modUnlockMixer();

// type modSyncInstrument; param low 16 bits = instrument (1 based; for MOD the sample number),
// high 16 bits = note or 0xFFFF for any note. Returns a handle (never 0), or 0 when no module is
// loaded or the parameter is not valid. Instruments above 32 are never watched.
uint32_t modMusicSetSync(uint32_t type, uint32_t param, ModSyncProc proc, uint32_t user);
// The sync no longer fires; 0 or a stale handle is ignored.
int modMusicRemoveSync(uint32_t handle);

// Offline mode: mixes the next `frames` stereo frames (interleaved 16-bit, left first) into
// `out`, calling syncs as their events are mixed. Only after modInitOffline; otherwise it
// writes silence.
void modRenderOffline(int16_t* out, size_t frames);
// Inside a sync callback: seconds from now until the tick that raised it reaches the output,
// that is the audio queued ahead of the current mix (the device's buffer and SDL's queue, as
// measured) plus the frames of this mix before the tick. 0 offline, where mixing happens when
// the audio is due. Mixing thread only.
float modEventDelay();
// Seconds by which the output runs behind the mixer, as measured at the latest device callback
// (what a tick mixed at the start of a callback waits until it is heard). 0 offline.
float modOutputLatency();
// Seconds of sound the output has played since initialisation: what was mixed, less what the
// output still holds as of the latest callback. 0 before initialisation. Any thread.
double modPlayedSeconds();
// The position in frames of the sample being mixed when the current callback runs, counted
// from initialisation: offline, the frame of modRenderOffline's stream at which the event
// sounds (for tools that print event times). Meaningful on the mixing thread, inside a callback.
uint64_t modOfflineEventFrame();
// The most positions an order list holds.
constexpr uint32_t modMaxOrderPositions = 256;
// Inside a sync callback: the order position (0 .. modMaxOrderPositions - 1) of the tick that
// raised it. Mixing thread only.
uint32_t modEventPosition();

// ---- describing a module without playing it --------------------------------------------------

// One note struck in the pattern data, in the order the module's order list plays the patterns
// (each pattern position of the list once, up to a break or jump in the pattern; where jumps
// lead and loops inside patterns are not followed).
struct ModuleStrike {
    uint32_t position;  // index into the order list
    uint32_t walkRow;   // rows from the start of the walk
    uint16_t row;       // row within its pattern, from 0
    uint8_t channel;    // from 0
    uint8_t instrument; // from 1; a cell without one strikes the channel's last instrument
    uint8_t note;       // 0..119, C-0 = 0, as the syncs report it
};

struct ModuleDescription {
    std::string title;  // the module's own title as stored, spaces at the end removed
    std::string format; // "XM", "MOD", "S3M", "IT", else the decoder's name for the format
    int channels;
    int instruments;
    uint32_t lengthMs;               // one pass through the order list's first subsong
    std::vector<uint32_t> subsongMs; // one pass through each subsong (sequence of the order
                                     // list that loops on itself), the first one first
    double rowSeconds;               // how long a row lasts at the starting speed and tempo
    std::vector<uint16_t> orderRows; // rows walked at each order position (to a break or jump);
                                     // 0 for the formats' skip and end markers
    std::vector<ModuleStrike> strikes;
    std::string message;                      // the module's song message as stored; empty none
    std::vector<std::string> instrumentNames; // each instrument's name as stored, ends trimmed
};

enum class ModuleVerdict {
    playable,
    notAModule, // in no format the decoder (or, without modLoadAnyFormat, the player) reads
    refused,    // in a known format but truncated, damaged or beyond the player's limits
};

// Whether a file of `size` bytes, read through `read` (up to the count asked at an offset; returns
// the count read), is in a format the decoder reads: the format's own test, which reads the
// header and little else, so that a file that is no module is told before it is read whole.
bool modIsInDecoderFormat(uint64_t size,
                          const std::function<size_t(uint64_t, void*, size_t)>& read);

// Loads the bytes with the same checks as modMusicLoad with `flags` and describes them; needs no
// initialisation and touches no current module. Unless playable, `why` says why not.
ModuleVerdict modDescribe(const void* bytes, size_t length, uint32_t flags, ModuleDescription& out,
                          std::string& why);

// Decodes the module's first `seconds` (less where it ends before, unless `flags` loops it) into
// `out`, interleaved 16-bit stereo at `frequency`, as the player would play it at volume 1. Its
// own decoder: callable on any thread, touches no current module. False when the bytes do not
// load with `flags`.
bool modRenderModule(const void* bytes, size_t length, uint32_t flags, uint32_t frequency,
                     double seconds, std::vector<int16_t>& out);
