// One loaded module with its decoder: loaded and started on the main thread, then handed to the
// mixer, which alone decodes it tick by tick. Restarting builds a fresh song from the kept bytes
// rather than rewinding the decoder the mixer may be using.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <xmp.h>

#include "platform/modplayer/module_format.h"
#include "platform/modplayer/note_strikes.h"

struct Song {
    xmp_context decoder;
    std::vector<uint8_t> bytes; // the module as loaded, for a restart
    ModuleFormat format;
    uint32_t loadFlags;
    uint32_t frequency; // Hz
    bool loop;          // keep playing when the order list wraps
    int channels;
    int instruments;   // instrument count; for four-channel modules, sample slots
    uint32_t subsong;  // the sequence of the order list that plays, 0 the first
    uint32_t lengthMs; // one pass through the subsong, as the decoder estimates it

    // Written by the main thread before the mixer sees the song, or by the mixer alone after.
    std::atomic<bool> playing;
    std::atomic<bool> touched;        // the mixer has decoded at least one tick
    std::atomic<uint32_t> loops;      // times the order list has wrapped to the restart position
    uint32_t loopBase;                // loops counted before this decoder started (a seek's)
    std::atomic<uint64_t> passFrames; // frames mixed out since the current pass began
    const int16_t* tick;              // the decoded tick, stereo frames, valid until the next tick
    size_t tickFrames;
    size_t tickUsed;   // frames of the tick already mixed out
    uint32_t position; // order position of the decoded tick
    ChannelStrikeState strikeStates[XMP_MAX_CHANNELS];
};

// Checks and loads the module into a decoder of its own (not started). With modLoadAnyFormat in
// flags any format the decoder reads passes (checkUserModule), else only the two formats of
// checkModule. Null with `why` saying why when the bytes are not a module we play.
xmp_context loadDecoder(const uint8_t* bytes, size_t length, uint32_t flags, ModuleFormat& format,
                        const char*& why);
// The why of loadDecoder for bytes in no format it reads.
extern const char* const notAModuleWhy;
void releaseDecoder(xmp_context decoder);

// Checks, copies, loads and starts the module at the entry of subsong `subsong` (a sequence of
// the order list, as the decoder finds them; 0 the first); null when the bytes are not a module
// we play or have no such subsong.
Song* createSong(const uint8_t* bytes, size_t length, uint32_t flags, uint32_t frequency,
                 uint32_t subsong = 0);
void destroySong(Song* song);

// A fresh copy of `song` (its bytes, flags, subsong, loops and playing state), its decoder having
// played the module from the start up to `ms` into the pass unheard, as a run from the start
// reaches it: every note, effect and sample position is where that run has it. Stops early at the
// pass's end. Null when the bytes no longer load.
Song* createSongAt(const Song& song, uint32_t ms);

// Decodes the next tick into song.tick and reports the notes it strikes (at most one per
// channel, written to strikes). Returns the strike count, or -1 when the module has ended:
// the decoder stopped, or the order list wrapped without the loop flag.
int decodeTick(Song& song, NoteStrike* strikes);
