// Music: the song table, song switching, instrument events and the song list overlay.
#pragma once

#include "music/song_rows.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"

#include <cstdint>
#include <string>

struct SongEntry {
    const char* title;     // NUL-terminated, lower case
    const uint8_t* module; // the complete module file
    uint32_t size;         // bytes
};

// Rows 0..9 in fixed order: the accent rules are keyed by row. Filled from the embedded assets,
// which are constant-initialised, so the table is complete before any code of the program runs.
extern const SongEntry songTable[songCount];

// Replaces the playing module with row `index` and registers the instrument syncs.
void playSong(int index);
// Replaces the playing module with the module file of `entry`, its subsong played once through
// (or looped), with accents and the note bars' window found from its patterns and the scroller
// carrying its own text. False with `why` set when the file cannot be read or played; nothing
// plays then.
bool playOwnSong(const PlaylistEntry& entry, bool loop, std::string& why);
// The scroller's text while an own module plays: what plays, its title and the module's own
// words: its song message, else its instruments' names (trackers' way of leaving messages), in
// the scroller font's characters, runs of spaces shortened, ending in a gap before it starts over.
std::string ownScrollText(const std::string& title, const ModuleDescription& module);
// Main thread, each frame: sets the player's level once the playing module's is measured.
void applyMeasuredLevel();
// Space: pauses the music, or resumes it where it stood. The display time stands still meanwhile.
void togglePause();
// Seconds into the playing song's current pass as heard now, and one pass's length.
float songPosition();
float songLength();
// Moves the playing song to `seconds` into its pass, clamped to the song, as a run from the
// song's start would be there; the display time moves by as much, and the hits the old position
// still had on their way out are dropped, so that the note bars and accents go on from the new
// place. False when nothing plays.
bool seekSong(float seconds);
// The seek keys' step in seconds.
constexpr float seekStep = 10.0f;
// ---- the user's volume, applied by the player's mixer below full scale ------------------

constexpr float volumeStepDb = 2.0f;   // + and -
constexpr float maxVolumeDrop = 60.0f; // dB below full: the quietest step before silence

// The volume as the mixer's gain: 1 full, 0 muted.
float volumeGain();
// + (steps > 0) and - (steps < 0): the volume up or down by volumeStepDb a step, within full and
// maxVolumeDrop below; unmutes.
void stepVolume(int steps);
// m: silence, or the volume as it was.
void toggleMute();
// The volume as a gain from the desktop's controls: above 1 is full, below the quietest step
// (or not a number) mutes.
void setVolumeGain(float gain);

// The module player's sync callback; runs on the mixing thread. Queues the hit for the scene time
// at which its tick is heard.
void onInstrumentSync(uint32_t handle, uint32_t data, uint32_t user);

// ---- hits on their way to the output ------------------------------------------------------

// Mixing thread: a hit of `note` setting `accents`, heard at scene time `time`.
void queueHit(float time, uint32_t note, uint8_t accents);
// Main thread, at the start of each frame: records every queued hit heard by `sceneTime` into
// the note and accent hit times, in the order queued.
void recordHeardHits(float sceneTime);
// Main thread, with the mixer held off: forgets every queued hit not yet recorded.
void dropQueuedHits();
// Main thread, with the mixer held off: the queued hits' times less `seconds` (the clock's
// origin moved).
void shiftQueuedHits(float seconds);

// ---- accent rules (music/song_rows.h) ------------------------------------------------

// The accents (accentA | accentB) that a hit sets while `song` plays.
uint8_t accentsOf(int song, uint32_t instrument, uint32_t note);
