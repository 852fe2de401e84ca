// No media controls on this platform: nothing is offered.
#include "platform/media/media_controls.h"

bool mediaControlsOpen(const char*, const char*, const char*) {
    return false;
}

void mediaControlsServe(const MediaStatus&, std::vector<MediaRequest>&) {}

void mediaControlsSeeked(int64_t) {}

bool mediaControlsActive() {
    return false;
}

void mediaControlsClose() {}
