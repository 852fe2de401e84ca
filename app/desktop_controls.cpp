// The desktop's media controls for the program: what plays, handed to the controls each frame,
// and their requests carried out as the keys would.
#include <cstring>

#include "app/app.h"
#include "music/music.h"
#include "music/playlist.h"
#include "platform/media/media_controls.h"
#include "platform/window/window.h"
#include "scene/state.h"
#include "text/display_line.h"

namespace {

uint32_t songLengthMs(int index) {
    if (ownPlaylist()) return state.playlist.entries[size_t(index)].lengthMs;
    const std::vector<uint32_t>& lengths = state.desktop.builtInLengthMs;
    return size_t(index) < lengths.size() ? lengths[size_t(index)] : 0;
}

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
    status.lengthUs = int64_t(songLengthMs(music.currentSong)) * 1000;
    status.positionUs = int64_t(double(displayLineElapsed()) * 1e6);
    status.paused = music.paused;
    status.stopped = state.input.exiting;
    status.volume = volumeGain();
    status.canSeek = false;
    return status;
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
        case MediaRequestKind::setPosition:
            break; // not offered (canSeek)
        }
    }
}

void pollWindowAndControls() {
    windowPollEvents();
    std::vector<int>& presses = state.desktop.presses;
    presses = windowKeyPresses();
    std::vector<MediaRequest> requests;
    mediaControlsServe(currentStatus(), requests);
    takeRequests(requests, presses);
}

const std::vector<int>& polledPresses() {
    return state.desktop.presses;
}

} // namespace

void openDesktopControls() {
    if (!ownPlaylist())
        for (const PlaylistEntry& entry : builtInPlaylist())
            state.desktop.builtInLengthMs.push_back(entry.lengthMs);
    mediaControlsOpen("vantrel", "Vantrel", "vantrel");
}

KeySource desktopKeySource() {
    return {pollWindowAndControls, polledPresses, windowDroppedPaths};
}
