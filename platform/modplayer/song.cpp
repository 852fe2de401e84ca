/*
 * Turns module bytes into a started libxmp decoder and steps it one tick at a time. createSong
 * checks and loads through loadDecoder, starts the player and keeps the bytes, so that
 * createSongAt can build a second song from them and decode up to the wanted moment. decodeTick is
 * the step that seek is made of; it leaves the audio in song.tick and keeps loops and passFrames
 * in line with the decoder's wraps.
 */
#include "platform/modplayer/song.h"

#include <algorithm>

#include "platform/modplayer/modplayer.h"

namespace {

// Player behaviour the decoder resets on every load: FastTracker 2's for Extended Modules,
// ProTracker's for four-channel modules; more channels are left to the decoder's choice.
int playerMode(ModuleFormat format) {
    // Other formats let in by modLoadAnyFormat arrive here as invalid and take the default.
    switch (format) {
    case ModuleFormat::extended:
        return XMP_MODE_FT2;
    case ModuleFormat::fourChannel:
        return XMP_MODE_PROTRACKER;
    default:
        return XMP_MODE_AUTO;
    }
}

} // namespace

const char* const notAModuleWhy = "not a module";

xmp_context loadDecoder(const uint8_t* bytes, size_t length, uint32_t flags, ModuleFormat& format,
                        const char*& why) {
    format = checkModule(bytes, length);
    why = nullptr;
    if (flags & modLoadAnyFormat) {
        why = checkUserModule(bytes, length);
    } else if (format == ModuleFormat::invalid) {
        why = notAModuleWhy;
    }
    if (why != nullptr) return nullptr;
    xmp_context decoder = xmp_create_context();
    if (decoder == nullptr) {
        why = "out of memory";
        return nullptr;
    }
    int loaded = xmp_load_module_from_memory(decoder, bytes, long(length));
    if (loaded != 0) {
        // No module is loaded at this point, so the context is freed alone, without
        // releaseDecoder.
        xmp_free_context(decoder);
        why = loaded == -XMP_ERROR_FORMAT ? notAModuleWhy : "truncated or damaged";
        return nullptr;
    }
    xmp_module_info info{};
    xmp_get_module_info(decoder, &info);
    // The upper limit keeps the channel count within strikeStates and the strike buffer of
    // createSongAt, both XMP_MAX_CHANNELS long.
    if (info.mod == nullptr || info.mod->chn < 1 || info.mod->chn > XMP_MAX_CHANNELS ||
        info.mod->len < 1) {
        releaseDecoder(decoder);
        why = "a module without channels or orders";
        return nullptr;
    }
    return decoder;
}

void releaseDecoder(xmp_context decoder) {
    xmp_release_module(decoder);
    xmp_free_context(decoder);
}

Song* createSong(const uint8_t* bytes, size_t length, uint32_t flags, uint32_t frequency,
                 uint32_t subsong) {
    ModuleFormat format;
    const char* why;
    xmp_context decoder = loadDecoder(bytes, length, flags, format, why);
    if (decoder == nullptr) return nullptr;
    xmp_module_info info{};
    xmp_get_module_info(decoder, &info);
    // The stereo 16-bit format (0) is what both the device and the offline buffers take.
    if (xmp_start_player(decoder, int(frequency), 0) != 0) {
        releaseDecoder(decoder);
        return nullptr;
    }
    // libxmp accepts this setting only once the player has started.
    xmp_set_player(decoder, XMP_PLAYER_MODE, playerMode(format));
    if (int(subsong) >= info.num_sequences ||
        (subsong > 0 && xmp_set_position(decoder, info.seq_data[subsong].entry_point) < 0)) {
        xmp_end_player(decoder);
        releaseDecoder(decoder);
        return nullptr;
    }

    // Value-initialised because findNoteStrikes needs its channel states zero at the start; the
    // loop and tick counters rely on it too.
    Song* song = new Song{};
    song->decoder = decoder;
    song->bytes.assign(bytes, bytes + length);
    song->format = format;
    song->loadFlags = flags;
    song->frequency = frequency;
    song->loop = (flags & modLoadLoop) != 0;
    song->channels = info.mod->chn;
    song->instruments = info.mod->ins;
    song->subsong = subsong;
    song->lengthMs = uint32_t(std::max(0, info.seq_data[subsong].duration));
    return song;
}

void destroySong(Song* song) {
    if (song == nullptr) return;
    xmp_end_player(song->decoder);
    releaseDecoder(song->decoder);
    delete song;
}

Song* createSongAt(const Song& song, uint32_t ms) {
    Song* fresh = createSong(song.bytes.data(), song.bytes.size(), song.loadFlags, song.frequency,
                             song.subsong);
    if (fresh == nullptr) return nullptr;
    const uint32_t loops = song.loops.load(std::memory_order_relaxed);
    // The fresh decoder counts wraps from zero, so earlier ones go into loopBase: after two wraps
    // both fields are 2 and the next wrap makes 3. With loops set as well, decodeTick sees no
    // change on the first tick.
    fresh->loopBase = loops;
    fresh->loops = loops;
    // Widened before multiplying: 1500 ms at 48000 Hz are 72000 frames, but in 32 bits the product
    // would overflow after about 89 seconds.
    const uint64_t target = uint64_t(ms) * song.frequency / 1000;
    // The strikes are dropped, yet finding them updates strikeStates, so a later note without an
    // instrument number still strikes the channel's current instrument.
    NoteStrike strikes[XMP_MAX_CHANNELS];
    uint64_t frames = 0;
    while (frames < target) {
        if (decodeTick(*fresh, strikes) < 0 ||
            fresh->loops.load(std::memory_order_relaxed) != loops) {
            fresh->tickUsed = fresh->tickFrames;
            break;
        }
        // The tick holding the target is mixed out from there on.
        fresh->tickUsed = size_t(std::min<uint64_t>(target - frames, fresh->tickFrames));
        // With ticks of 960 frames and a target of 2000, the third tick adds 80 and ends the loop,
        // leaving its other 880 frames to be mixed.
        frames += fresh->tickUsed;
    }
    fresh->passFrames = frames;
    fresh->playing = song.playing.load(std::memory_order_relaxed);
    return fresh;
}

int decodeTick(Song& song, NoteStrike* strikes) {
    song.touched = true;
    // Cleared before decoding so that a return of -1 leaves an empty tick, not a pointer to old
    // samples.
    song.tick = nullptr;
    song.tickFrames = 0;
    song.tickUsed = 0;
    xmp_frame_info frame;
    if (xmp_play_frame(song.decoder) != 0) return -1;
    xmp_get_frame_info(song.decoder, &frame);
    // The decoder wraps to the restart position by itself and counts a loop; this tick is
    // already the first of the next pass.
    if (frame.loop_count > 0 && !song.loop) return -1;
    const uint32_t loops = song.loopBase + uint32_t(frame.loop_count);
    if (loops != song.loops.load(std::memory_order_relaxed))
        song.passFrames.store(0, std::memory_order_relaxed);
    song.loops.store(loops, std::memory_order_relaxed);
    song.position = uint32_t(std::clamp(frame.pos, 0, int(modMaxOrderPositions) - 1));
    // The decoder makes every tick at least 8 frames long, so mixing always moves on.
    song.tick = static_cast<const int16_t*>(frame.buffer);
    // The size is in bytes, four to a stereo 16-bit frame: 3528 bytes are 882 frames.
    song.tickFrames = frame.buffer_size > 0 ? size_t(frame.buffer_size) / 4 : 0;
    return findNoteStrikes(frame, song.channels, song.instruments, song.strikeStates, strikes);
}
