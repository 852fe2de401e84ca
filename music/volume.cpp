/*
 * Keeps the volume as a drop in decibels below full plus a mute flag in state.music; each change
 * is stamped with the scene time and sent to the mod player as a linear gain.
 */
#include <algorithm>
#include <cmath>

#include "music/music.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"

namespace {

void changed() {
    state.music.volumeChanged = true;
    state.music.volumeShownAt = state.clock.sceneTime;
    modSetVolume(volumeGain());
}

} // namespace

float volumeGain() {
    const DemoState::Music& music = state.music;
    return music.muted ? 0.0f : std::pow(10.0f, -music.volumeDrop / 20.0f);
}

void stepVolume(int steps) {
    DemoState::Music& music = state.music;
    // Positive steps make it louder, stopping at a drop of 0.
    music.volumeDrop =
        std::clamp(music.volumeDrop - volumeStepDb * float(steps), 0.0f, maxVolumeDrop);
    music.muted = false;
    changed();
}

void toggleMute() {
    state.music.muted = !state.music.muted;
    changed();
}

void setVolumeGain(float gain) {
    DemoState::Music& music = state.music;
    // Above full the mixer would clip; below the quietest step is silence.
    const float quietest = std::pow(10.0f, -maxVolumeDrop / 20.0f);
    // The negated test also mutes on NaN. A muted volumeDrop keeps its old value, which toggleMute
    // brings back.
    music.muted = !(gain >= quietest);
    if (!music.muted) music.volumeDrop = -20.0f * std::log10(std::min(gain, 1.0f));
    changed();
}
