/*
 * Plays a module in the offline player and gathers the syncs it fires in one shared list.
 * playWatched sets the syncs before render mixes the frames they fall in.
 */
#include "tests/modplayer/offline_session.h"

#include <algorithm>

std::vector<RecordedEvent> recordedEvents;

void recordEvent(uint32_t handle, uint32_t data, uint32_t user) {
    recordedEvents.push_back({modOfflineEventFrame(), handle, user, data & 0xFFFF, data >> 16});
}

std::vector<uint32_t> playWatched(const Bytes& module, uint32_t flags) {
    std::vector<uint32_t> handles;
    modMusicFree();
    if (!modMusicLoad(1, module.data(), 0, uint32_t(module.size()), flags)) return handles;
    modMusicPlay();
    for (uint32_t n = 1; n <= 32; ++n)
        handles.push_back(modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, recordEvent, n));
    return handles;
}

std::vector<int16_t> render(size_t frames, size_t chunk) {
    std::vector<int16_t> audio(frames * 2);
    // The audio holds two samples a frame. The last chunk shrinks: 10,000 frames come as 4096,
    // 4096 and 1808.
    for (size_t at = 0; at < frames; at += chunk)
        modRenderOffline(audio.data() + at * 2, std::min(chunk, frames - at));
    return audio;
}

bool silent(const std::vector<int16_t>& audio, size_t fromFrame) {
    // A start past the end is clamped to an empty range, which counts as silent.
    return std::all_of(audio.begin() + ptrdiff_t(std::min(audio.size(), fromFrame * 2)),
                       audio.end(), [](int16_t v) { return v == 0; });
}
