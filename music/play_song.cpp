#include <algorithm>
#include <cmath>
#include <vector>

#include "music/accent_finder.h"
#include "music/module_file.h"
#include "music/music.h"
#include "music/playlist.h"
#include "music/song_level.h"
#include "platform/modplayer/modplayer.h"
#include "platform/worker/worker.h"
#include "scene/state.h"

namespace {

void watchInstruments() {
    uint32_t* handles = state.music.syncHandles;
    for (uint32_t n = 1; n <= 32; ++n) {
        modMusicRemoveSync(handles[n - 1]);
        handles[n - 1] = modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, onInstrumentSync, n);
    }
}

// The thread that measures levels beside the main thread.
Worker levelWorker;

// The module's first minute decoded and measured: the gain that levels it (1 when it does not
// decode). Runs on the level worker.
float measureModuleGain(const std::vector<uint8_t>& module, uint32_t flags) {
    constexpr uint32_t measureRate = 44100;
    std::vector<int16_t> stereo;
    if (!modRenderModule(module.data(), module.size(), flags, measureRate, levelSeconds, stereo))
        return 1.0f;
    return levelGain(measureSongLevel(stereo, measureRate));
}

void stopMeasuring() {
    workerJoin(levelWorker);
    state.music.levelPending = false;
}

void takeMeasuredLevel() {
    stopMeasuring();
    modSetLevel(state.music.measuredLevel);
}

// Measures the module's level beside the main thread; the song plays on at the level it has
// until the measure is in (a fraction of a second), unless it is to wait for it.
void measureLevel(const std::vector<uint8_t>& bytes, uint32_t flags) {
    DemoState::Music& music = state.music;
    // A measure still running for the song before is of no use now.
    stopMeasuring();
    if (!music.levelling) {
        modSetLevel(1.0f);
        return;
    }
    music.levelMeasured = false;
    music.levelPending = true;
    workerStart(levelWorker, [bytes, flags] {
        state.music.measuredLevel = measureModuleGain(bytes, flags);
        state.music.levelMeasured = true;
    });
    if (music.waitForLevel) takeMeasuredLevel();
}

void endPause() {
    state.music.paused = false;
    state.music.pausedSeconds = 0.0f;
    state.music.seekedSeconds = 0.0f;
}

} // namespace

void playSong(int index) {
    const SongEntry& song = songTable[index];
    endPause();
    modMusicFree();
    modMusicLoad(1, song.module, 0, song.size, modLoadLoop | modLoadSensitiveRamp);
    // Their composer levelled the built-in songs.
    stopMeasuring();
    modSetLevel(1.0f);
    // A loaded module stays silent until it plays, so syncs registered first are in place
    // before the mixer can reach the song's first tick: its first notes raise their events.
    watchInstruments();
    modMusicPlay();
}

bool playOwnSong(const PlaylistEntry& entry, bool loop, std::string& why) {
    const uint32_t subsong = entry.subsong;
    std::vector<uint8_t> bytes;
    if (readModuleFile(entry.path, bytes, why) != FileFault::none) return false;
    ModuleDescription module;
    if (modDescribe(bytes.data(), bytes.size(), modLoadAnyFormat, module, why) !=
        ModuleVerdict::playable)
        return false;
    endPause();
    // The accents change before the module does: a late hit of the previous module may be judged
    // by the new song's instruments, as with the built-in table.
    const FoundAccents accents = findAccents(module);
    for (uint32_t p = 0; p < modMaxOrderPositions; ++p) {
        const StretchAccents found =
            p < accents.stretches.size() ? accents.stretches[p] : StretchAccents{};
        state.music.foundAccentA[p] = found.instrumentA;
        state.music.foundAccentB[p] = found.instrumentB;
    }
    state.music.noteBarShift = findNoteBarShift(module.strikes);
    modMusicFree();
    const uint32_t flags = modLoadAnyFormat | modLoadSensitiveRamp | (loop ? modLoadLoop : 0);
    if (!modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()), flags) ||
        !modMusicSelectSubsong(subsong)) {
        modMusicFree();
        why = "does not play";
        return false;
    }
    state.music.scrollText = ownScrollText(entry.listedTitle, module);
    measureLevel(bytes, flags);
    watchInstruments();
    modMusicPlay();
    return true;
}

void applyMeasuredLevel() {
    if (state.music.levelPending && state.music.levelMeasured) takeMeasuredLevel();
}

void togglePause() {
    DemoState::Music& music = state.music;
    const float now = state.clock.sceneTime;
    if (music.paused)
        music.pausedSeconds += now - music.pausedAt;
    else
        music.pausedAt = now;
    music.paused = !music.paused;
    modMusicPause(music.paused);
}

float songPosition() {
    return float(modMusicPositionMs()) * 0.001f;
}

float songLength() {
    return float(modMusicLengthMs()) * 0.001f;
}

bool seekSong(float seconds) {
    const float from = songPosition();
    // The last millisecond at most: the song then ends, or loops, as it would have.
    const float to = std::clamp(seconds, 0.0f, std::max(0.0f, songLength() - 0.001f));
    if (!modMusicSeek(uint32_t(std::lround(to * 1000.0f)), dropQueuedHits)) return false;
    state.music.seekedSeconds += to - from;
    return true;
}
