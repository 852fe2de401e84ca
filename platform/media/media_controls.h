// The desktop's media controls: the program as a media player that the desktop sees and drives
// (on Linux the MPRIS interfaces on the session bus, through sd-bus). Main thread only.
//
// The caller owns what plays: each frame it hands over what the controls are to show and takes
// the requests that came since, which it carries out itself. Where the platform has no such
// controls (Windows, a page) or the desktop has no bus, opening fails quietly and serving does
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What plays, as the controls show it.
struct MediaStatus {
    int track;          // the playing entry of the playlist, from 0
    std::string title;  // UTF-8
    std::string artist; // empty: none known
    int64_t lengthUs;   // microseconds of one pass through the song; 0 unknown
    int64_t positionUs; // microseconds into the song
    bool paused;        // the song stands still where it was
    bool stopped;       // the program is fading out to end
    double volume;      // 0 silent to 1 full
    bool canSeek;       // Seek and SetPosition requests are carried out
};

enum class MediaRequestKind {
    next,
    previous,
    playPause,
    play,
    pause,
    stop, // fade out and end, as the program's own stop does
    quit,
    seek,        // by `microseconds` from where the song is (negative: back)
    setPosition, // to `microseconds` into `track`, when it still plays
    setVolume,   // to `volume`, 0 to 1 (larger asks for full, smaller for silence)
};

struct MediaRequest {
    MediaRequestKind kind;
    int64_t microseconds;
    int track;
    double volume;
};

// Offers the controls under the name `name` (org.mpris.MediaPlayer2.NAME on the session bus),
// with `identity` as the player's shown name and `desktopEntry` its desktop file's name without
// ".desktop". False, with nothing offered, when there is no bus or the name is taken.
bool mediaControlsOpen(const char* name, const char* identity, const char* desktopEntry);
// Serves the controls without waiting: announces what changed in `status` since the last call
// (the track, pausing, the volume, whether seeking works), answers the desktop's questions from
// it and appends the requests that came, in order. Does nothing unless open; a bus that goes
// away closes the controls quietly.
void mediaControlsServe(const MediaStatus& status, std::vector<MediaRequest>& requests);
// Tells the desktop that the song jumped to `positionUs`, after a seek or a set position.
void mediaControlsSeeked(int64_t positionUs);
// Whether the controls are offered.
bool mediaControlsActive();
void mediaControlsClose();
