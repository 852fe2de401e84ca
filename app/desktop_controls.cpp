// The desktop's media controls for the program: what plays, handed to the controls each frame,
// and their requests carried out as the keys would.
#include <algorithm>

#include "app/app.h"
#include "music/music.h"
#include "music/playlist.h"
#include "platform/media/media_controls.h"
#include "platform/window/window.h"
#include "scene/state.h"

namespace {

MediaStatus currentStatus() {
    const DemoState::Music& music = state.music;
    MediaStatus status{};
    status.track = music.currentSong;
    status.title = music.currentTitle ? music.currentTitle : "";
    // Titles read "artist - piece".
    if (size_t dash = status.title.find(" - "); dash != std::string::npos && dash > 0) {
        status.artist = status.title.substr(0, dash);
        status.title = status.title.substr(dash + 3);
    }
    status.lengthUs = int64_t(double(songLength()) * 1e6);
    status.positionUs = int64_t(double(songPosition()) * 1e6);
    status.paused = music.paused;
    status.stopped = state.input.exiting;
    status.volume = volumeGain();
    status.canSeek = true;
    return status;
}

// A seek to `seconds` into the song, as the seek keys make; past the song's end it is the next
// song, as the desktop expects.
void seekTo(double seconds, std::vector<int>& presses) {
    if (seconds >= double(songLength()))
        presses.push_back(keyRight);
    else
        seekSong(float(std::max(0.0, seconds)));
}

// Every seek within a song, by a key or by the controls, is announced once its frame is done.
void announceSeeks() {
    DemoState::DesktopControls& desktop = state.desktop;
    const DemoState::Music& music = state.music;
    if (desktop.seekedSong == music.currentSong && desktop.seekedSeconds != music.seekedSeconds)
        mediaControlsSeeked(int64_t(double(songPosition()) * 1e6));
    desktop.seekedSong = music.currentSong;
    desktop.seekedSeconds = music.seekedSeconds;
}

// The requests as the keys that do the same; the volume is set at once.
void takeRequests(const std::vector<MediaRequest>& requests, std::vector<int>& presses) {
    bool paused = state.music.paused, exiting = state.input.exiting;
    for (const MediaRequest& r : requests) {
        switch (r.kind) {
        case MediaRequestKind::next:
            presses.push_back(keyRight);
            break;
        case MediaRequestKind::previous:
            presses.push_back(keyLeft);
            break;
        case MediaRequestKind::play:
        case MediaRequestKind::pause:
        case MediaRequestKind::playPause:
            if (r.kind == MediaRequestKind::playPause ||
                paused == (r.kind == MediaRequestKind::play)) {
                presses.push_back(keySpace);
                paused = !paused;
            }
            break;
        case MediaRequestKind::stop:
        case MediaRequestKind::quit:
            // Once: Escape again would start the fade over.
            if (!exiting) presses.push_back(keyEscape);
            exiting = true;
            break;
        case MediaRequestKind::setVolume:
            setVolumeGain(float(r.volume));
            break;
        case MediaRequestKind::seek:
            seekTo(double(songPosition()) + double(r.microseconds) * 1e-6, presses);
            break;
        case MediaRequestKind::setPosition:
            if (r.track == state.music.currentSong) seekTo(double(r.microseconds) * 1e-6, presses);
            break;
        }
    }
}

void pollWindowAndControls() {
    windowPollEvents();
    std::vector<int>& presses = state.desktop.presses;
    presses = windowKeyPresses();
    std::vector<MediaRequest> requests;
    announceSeeks();
    mediaControlsServe(currentStatus(), requests);
    takeRequests(requests, presses);
}

const std::vector<int>& polledPresses() {
    return state.desktop.presses;
}

} // namespace

void openDesktopControls() {
    mediaControlsOpen("vantrel", "Vantrel", "vantrel");
}

KeySource desktopKeySource() {
    return {pollWindowAndControls, polledPresses, windowDroppedPaths};
}
