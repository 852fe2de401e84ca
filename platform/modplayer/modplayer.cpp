// The module player over the decoder (libxmp) and SDL2 audio output.
//
// Sharing between the threads: the mixer (the audio device's callback, or modRenderOffline)
// reads `player.song` and the sync table; the main thread changes them only while it holds the
// audio device's lock, which the device also holds around every callback, and only for a pointer
// swap or a table edit. Everything slow (decoding a module, freeing one) happens outside it.
#include "platform/modplayer/modplayer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/modplayer/output_clock.h"
#include "platform/modplayer/song.h"

namespace {

struct SyncSlot {
    uint32_t handle;
    uint32_t instrument; // from 1
    uint32_t note;       // 0..119, or anyNote
    ModSyncProc proc;
    uint32_t user;
};

constexpr uint32_t anyNote = 0xFFFF;
constexpr uint32_t maxWatchedInstrument = 32;
constexpr int maxSyncs = 256;
constexpr int deviceBufferFrames = 1024; // about 23 ms at 44,100 Hz

enum class PlayerMode { closed, device, offline };

struct ModPlayer {
    PlayerMode mode;
    SDL_AudioDeviceID device;
    uint32_t frequency; // Hz
    Song* song;         // the current module; null when none is loaded
    SyncSlot syncs[maxSyncs];
    int syncCount;
    uint32_t lastHandle; // handles count up and are never reused, so a stale one matches nothing
    std::atomic<uint64_t> mixedFrames; // frames mixed since initialisation
    std::atomic<uint64_t> eventFrame;  // stream position of the tick whose syncs are running
    uint32_t eventPosition;            // its order position; mixing thread only
    std::atomic<float> volume;         // 0..1, set by the main thread
    std::atomic<float> level;          // 0..16, the module's levelling gain; main thread
    float mixedVolume; // volume times level as the mixer reached it (mixing thread only)
    std::atomic<uint64_t> silentFrames; // frames mixed in a row at volume 0
    std::atomic<bool> paused;           // the mixer writes silence and leaves the song alone
    uint64_t mixFrame;          // stream position of the current mix's first frame; mixing thread
    OutputClock output;         // device mode: how far the output runs behind; mixing thread
    std::atomic<float> latency; // seconds, output.queued as of the latest callback
};

ModPlayer player;

void lockMixer() {
    if (player.mode == PlayerMode::device) SDL_LockAudioDevice(player.device);
}

void unlockMixer() {
    if (player.mode == PlayerMode::device) SDL_UnlockAudioDevice(player.device);
}

// Makes `next` the current module (with no syncs unless keepSyncs) and frees the one before.
void swapSong(Song* next, bool keepSyncs) {
    lockMixer();
    Song* previous = player.song;
    player.song = next;
    if (!keepSyncs) player.syncCount = 0;
    unlockMixer();
    destroySong(previous);
}

void runSyncs(const NoteStrike& strike) {
    uint32_t data = strike.note | strike.volume << 16;
    for (int i = 0; i < player.syncCount; ++i) {
        const SyncSlot& sync = player.syncs[i];
        if (sync.instrument == strike.instrument &&
            (sync.note == anyNote || sync.note == strike.note))
            sync.proc(sync.handle, data, sync.user);
    }
}

int16_t saturated(float sample) {
    return int16_t(std::clamp(sample, -32768.0f, 32767.0f));
}

// Scales the block by the volume and the level, moving linearly from the gain reached by the
// last block to the one asked for.
void applyVolume(int16_t* out, size_t frames) {
    float from = player.mixedVolume;
    float to = player.volume.load(std::memory_order_relaxed) *
               player.level.load(std::memory_order_relaxed);
    player.mixedVolume = to;
    if (to == 0.0f && from == 0.0f)
        player.silentFrames.fetch_add(frames, std::memory_order_relaxed);
    else
        player.silentFrames.store(0, std::memory_order_relaxed);
    if (from == 1.0f && to == 1.0f) return;
    for (size_t i = 0; i < frames; ++i) {
        float gain = from + (to - from) * float(i + 1) / float(frames);
        out[2 * i] = saturated(float(out[2 * i]) * gain);
        out[2 * i + 1] = saturated(float(out[2 * i + 1]) * gain);
    }
}

// Fills `frames` stereo frames, decoding ticks as they are needed and running each tick's syncs
// when the stream reaches the tick's first frame. Runs on the mixing thread.
void mix(int16_t* out, size_t frames) {
    uint64_t start = player.mixedFrames.load(std::memory_order_relaxed);
    player.mixFrame = start;
    size_t done = 0;
    Song* song = player.paused.load(std::memory_order_relaxed) ? nullptr : player.song;
    while (done < frames && song != nullptr && song->playing.load(std::memory_order_relaxed)) {
        if (song->tickUsed == song->tickFrames) {
            NoteStrike strikes[XMP_MAX_CHANNELS];
            int count = decodeTick(*song, strikes);
            if (count < 0) {
                song->playing.store(false, std::memory_order_relaxed);
                break;
            }
            player.eventFrame.store(start + done, std::memory_order_relaxed);
            player.eventPosition = song->position;
            for (int i = 0; i < count; ++i)
                runSyncs(strikes[i]);
            continue;
        }
        size_t n = std::min(frames - done, song->tickFrames - song->tickUsed);
        std::memcpy(out + 2 * done, song->tick + 2 * song->tickUsed, n * 4);
        song->tickUsed += n;
        song->passFrames.store(song->passFrames.load(std::memory_order_relaxed) + n,
                               std::memory_order_relaxed);
        done += n;
    }
    std::memset(out + 2 * done, 0, (frames - done) * 4);
    applyVolume(out, frames);
    player.mixedFrames.store(start + frames, std::memory_order_relaxed);
}

void audioCallback(void*, Uint8* stream, int bytes) {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    outputClockCallback(player.output, std::chrono::nanoseconds(now).count(),
                        player.mixedFrames.load(std::memory_order_relaxed));
    player.latency.store(float(player.output.queued / player.frequency), std::memory_order_relaxed);
    mix(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
}

bool validFrequency(uint32_t frequency) {
    return frequency >= XMP_MIN_SRATE && frequency <= XMP_MAX_SRATE;
}

void resetPlayer(PlayerMode mode, uint32_t frequency) {
    player.mode = mode;
    player.frequency = frequency;
    player.song = nullptr;
    player.syncCount = 0;
    player.mixedFrames = 0;
    player.eventFrame = 0;
    player.eventPosition = 0;
    player.volume = 1.0f;
    player.level = 1.0f;
    player.mixedVolume = 1.0f;
    player.silentFrames = 0;
    player.paused = false;
    player.mixFrame = 0;
    outputClockStart(player.output, frequency);
    player.latency = 0.0f;
}

} // namespace

uint32_t modGetVersion() {
    return 2;
}

namespace {
std::string initFailure; // SDL's words for the last failed modInit
} // namespace

std::string modInitFailure() {
    return initFailure;
}

int modInit(int device, uint32_t frequency, uint32_t) {
    initFailure.clear();
    if (player.mode != PlayerMode::closed || !validFrequency(frequency)) return 0;
    if (device < -1 || device == 0) return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        initFailure = SDL_GetError();
        return 0;
    }
    const char* name = device == -1 ? nullptr : SDL_GetAudioDeviceName(device - 1, 0);
    SDL_AudioSpec want{};
    want.freq = int(frequency);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = deviceBufferFrames;
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id =
        device == -1 || name != nullptr ? SDL_OpenAudioDevice(name, 0, &want, &have, 0) : 0;
    if (id == 0) {
        initFailure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    resetPlayer(PlayerMode::device, frequency);
    player.device = id;
    SDL_PauseAudioDevice(id, 0);
    return 1;
}

int modInitOffline(uint32_t frequency) {
    if (player.mode != PlayerMode::closed || !validFrequency(frequency)) return 0;
    resetPlayer(PlayerMode::offline, frequency);
    return 1;
}

void modFree() {
    if (player.mode == PlayerMode::device) {
        // Down to silence first: a few blocks mixed at volume 0 have reached the device.
        modSetVolume(0.0f);
        for (int waited = 0; waited < 200 && player.silentFrames.load(std::memory_order_relaxed) <
                                                 uint64_t(3 * deviceBufferFrames);
             waited += 5)
            SDL_Delay(5);
        // Closing waits for a running callback and stops the mixing thread.
        SDL_CloseAudioDevice(player.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    destroySong(player.song);
    resetPlayer(PlayerMode::closed, 0);
}

void modSetVolume(float level) {
    player.volume.store(std::clamp(level, 0.0f, 1.0f), std::memory_order_relaxed);
}

void modSetLevel(float gain) {
    player.level.store(std::clamp(gain, 0.0f, 16.0f), std::memory_order_relaxed);
}

int modMusicLoad(int memory, const void* bytes, uint32_t offset, uint32_t length, uint32_t flags) {
    if (player.mode == PlayerMode::closed) return 0;
    Song* song = nullptr;
    if (memory == 1 && bytes != nullptr && length > 0)
        song = createSong(static_cast<const uint8_t*>(bytes) + offset, length, flags,
                          player.frequency);
    swapSong(song, false);
    player.paused = false;
    return song != nullptr;
}

int modMusicPlay() {
    Song* song = player.song;
    if (song == nullptr) return 0;
    if (!song->touched.load(std::memory_order_relaxed)) {
        song->playing.store(true, std::memory_order_relaxed);
        return 1;
    }
    Song* fresh = createSong(song->bytes.data(), song->bytes.size(), song->loadFlags,
                             song->frequency, song->subsong);
    if (fresh == nullptr) return 0;
    fresh->playing = true;
    swapSong(fresh, true);
    return 1;
}

int modMusicSelectSubsong(uint32_t subsong) {
    Song* song = player.song;
    if (song == nullptr || song->touched.load(std::memory_order_relaxed)) return 0;
    if (song->subsong == subsong) return 1;
    Song* chosen = createSong(song->bytes.data(), song->bytes.size(), song->loadFlags,
                              song->frequency, subsong);
    if (chosen == nullptr) return 0;
    chosen->playing = song->playing.load(std::memory_order_relaxed);
    swapSong(chosen, true);
    return 1;
}

void modMusicFree() {
    if (player.song != nullptr) swapSong(nullptr, false);
}

void modMusicPause(bool paused) {
    player.paused = paused;
}

int modMusicIsActive() {
    return player.song != nullptr && player.song->playing.load(std::memory_order_relaxed);
}

uint32_t modMusicLoopCount() {
    Song* song = player.song;
    return song != nullptr ? song->loops.load(std::memory_order_relaxed) : 0;
}

uint32_t modMusicLengthMs() {
    return player.song != nullptr ? player.song->lengthMs : 0;
}

uint32_t modMusicPositionMs() {
    const Song* song = player.song;
    if (song == nullptr) return 0;
    const double mixed =
        double(song->passFrames.load(std::memory_order_relaxed)) / double(song->frequency);
    const double heard = mixed - double(player.latency.load(std::memory_order_relaxed));
    return uint32_t(std::max(0.0, heard) * 1000.0);
}

int modMusicSeek(uint32_t ms, void (*onSwap)()) {
    Song* song = player.song;
    if (song == nullptr || !song->playing.load(std::memory_order_relaxed)) return 0;
    Song* fresh = createSongAt(*song, std::min(ms, song->lengthMs));
    if (fresh == nullptr) return 0;
    lockMixer();
    player.song = fresh;
    if (onSwap != nullptr) onSwap();
    unlockMixer();
    destroySong(song);
    return 1;
}

void modLockMixer() {
    lockMixer();
}

void modUnlockMixer() {
    unlockMixer();
}

uint32_t modMusicSetSync(uint32_t type, uint32_t param, ModSyncProc proc, uint32_t user) {
    uint32_t instrument = param & 0xFFFF;
    uint32_t note = param >> 16;
    if (player.song == nullptr || type != modSyncInstrument || proc == nullptr || instrument < 1 ||
        instrument > maxWatchedInstrument || (note != anyNote && note > 119) ||
        player.syncCount == maxSyncs)
        return 0;
    if (++player.lastHandle == 0) ++player.lastHandle;
    lockMixer();
    player.syncs[player.syncCount++] = {player.lastHandle, instrument, note, proc, user};
    unlockMixer();
    return player.lastHandle;
}

int modMusicRemoveSync(uint32_t handle) {
    for (int i = 0; handle != 0 && i < player.syncCount; ++i) {
        if (player.syncs[i].handle != handle) continue;
        lockMixer();
        std::memmove(&player.syncs[i], &player.syncs[i + 1],
                     size_t(player.syncCount - i - 1) * sizeof(SyncSlot));
        --player.syncCount;
        unlockMixer();
        return 1;
    }
    return 0;
}

void modRenderOffline(int16_t* out, size_t frames) {
    if (player.mode == PlayerMode::offline)
        mix(out, frames);
    else
        std::memset(out, 0, frames * 4);
}

float modEventDelay() {
    if (player.mode != PlayerMode::device) return 0.0f;
    uint64_t intoMix = player.eventFrame.load(std::memory_order_relaxed) - player.mixFrame;
    return float((player.output.queued + double(intoMix)) / player.frequency);
}

float modOutputLatency() {
    return player.latency.load(std::memory_order_relaxed);
}

double modPlayedSeconds() {
    if (player.frequency == 0) return 0.0;
    double mixed = double(player.mixedFrames.load(std::memory_order_relaxed)) / player.frequency;
    return std::max(0.0, mixed - double(player.latency.load(std::memory_order_relaxed)));
}

uint64_t modOfflineEventFrame() {
    return player.eventFrame.load(std::memory_order_relaxed);
}

uint32_t modEventPosition() {
    return player.eventPosition;
}
