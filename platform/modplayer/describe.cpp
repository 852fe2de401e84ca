// Describing a module from its header and pattern data, without playing it.
#include "platform/modplayer/modplayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/modplayer/song.h"

namespace {

// The decoder's effect numbers of a pattern break and a position jump (Impulse Tracker's break
// has one of its own): the rows after them in the pattern are never played.
constexpr uint8_t effectJump = 0x0B, effectBreak = 0x0D, effectImpulseBreak = 0x8E;

bool endsPattern(uint8_t effect) {
    return effect == effectJump || effect == effectBreak || effect == effectImpulseBreak;
}

// Walks the order list once, as the player would play it without jumps (a pattern ends at a
// break or jump), and lists every cell that strikes a note (a note that is no note-off, with an
// instrument known on its channel).
void listStrikes(const xmp_module& mod, std::vector<uint16_t>& orderRows,
                 std::vector<ModuleStrike>& strikes) {
    uint8_t channelInstrument[XMP_MAX_CHANNELS] = {};
    uint32_t walkRow = 0;
    orderRows.assign(size_t(std::max(0, mod.len)), 0);
    for (int position = 0; position < mod.len; ++position) {
        int pattern = mod.xxo[position];
        // Orders past the patterns are the formats' skip and end markers.
        if (pattern >= mod.pat || mod.xxp[pattern] == nullptr) continue;
        const xmp_pattern& p = *mod.xxp[pattern];
        bool ended = false;
        for (int row = 0; row < p.rows && !ended; ++row, ++walkRow) {
            ++orderRows[size_t(position)];
            for (int c = 0; c < mod.chn; ++c) {
                int track = p.index[c];
                if (track < 0 || track >= mod.trk || mod.xxt[track] == nullptr ||
                    row >= mod.xxt[track]->rows)
                    continue;
                const xmp_event& e = mod.xxt[track]->event[row];
                ended = ended || endsPattern(e.fxt) || endsPattern(e.f2t);
                if (e.ins != 0) channelInstrument[c] = e.ins;
                int note = e.note - decoderNoteOfC0;
                int instrument = channelInstrument[c];
                if (e.note == 0 || e.note >= XMP_KEY_OFF || note < 0 || note > 119 ||
                    instrument == 0 || instrument > mod.ins)
                    continue;
                strikes.push_back({uint32_t(position), walkRow, uint16_t(row), uint8_t(c),
                                   uint8_t(instrument), uint8_t(note)});
            }
        }
    }
}

// The decoder's view of a file being looked at.
struct LookedAtFile {
    uint64_t size, position;
    const std::function<size_t(uint64_t, void*, size_t)>* read;
};

// The decoder's Impulse Tracker loader gives a song message the length the header states and
// leaves it unterminated when that length is 0, so an IT module's message is read no further
// than its header says; the other loaders terminate theirs.
size_t messageLengthBound(const void* bytes, size_t length) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (length >= 0x38 && std::memcmp(b, "IMPM", 4) == 0) return size_t(b[0x36] | b[0x37] << 8);
    return SIZE_MAX;
}

unsigned long readLooked(void* into, unsigned long length, unsigned long count, void* file) {
    LookedAtFile& f = *static_cast<LookedAtFile*>(file);
    if (length == 0) return 0;
    size_t got = (*f.read)(f.position, into, size_t(length * count));
    f.position += got;
    return got / length;
}

int seekLooked(void* file, long offset, int whence) {
    LookedAtFile& f = *static_cast<LookedAtFile*>(file);
    int64_t base = whence == SEEK_CUR   ? int64_t(f.position)
                   : whence == SEEK_END ? int64_t(f.size)
                                        : 0;
    if (base + offset < 0) return -1;
    f.position = uint64_t(base + offset);
    return 0;
}

long tellLooked(void* file) {
    return long(static_cast<LookedAtFile*>(file)->position);
}

int closeLooked(void*) {
    return 0;
}

} // namespace

bool modIsInDecoderFormat(uint64_t size,
                          const std::function<size_t(uint64_t, void*, size_t)>& read) {
    LookedAtFile file{size, 0, &read};
    xmp_test_info info{};
    return xmp_test_module_from_callbacks(
               &file, xmp_callbacks{readLooked, seekLooked, tellLooked, closeLooked}, &info) == 0;
}

ModuleVerdict modDescribe(const void* bytes, size_t length, uint32_t flags, ModuleDescription& out,
                          std::string& why) {
    ModuleFormat format;
    const char* reason = nullptr;
    xmp_context decoder =
        loadDecoder(static_cast<const uint8_t*>(bytes), length, flags, format, reason);
    if (decoder == nullptr) {
        why = reason;
        return reason == notAModuleWhy ? ModuleVerdict::notAModule : ModuleVerdict::refused;
    }
    xmp_module_info info{};
    xmp_get_module_info(decoder, &info);
    const xmp_module& mod = *info.mod;
    out = ModuleDescription{};
    out.title.assign(mod.name, strnlen(mod.name, XMP_NAME_SIZE));
    while (!out.title.empty() && (out.title.back() == ' ' || out.title.back() == '\0'))
        out.title.pop_back();
    const char* shortName = moduleFormatName(static_cast<const uint8_t*>(bytes), length);
    if (shortName != nullptr)
        out.format = shortName;
    else
        out.format.assign(mod.type, strnlen(mod.type, XMP_NAME_SIZE));
    out.channels = mod.chn;
    out.instruments = mod.ins;
    out.lengthMs = info.num_sequences > 0 && info.seq_data != nullptr
                       ? uint32_t(std::max(0, info.seq_data[0].duration))
                       : 0;
    if (info.comment != nullptr)
        out.message.assign(info.comment, strnlen(info.comment, messageLengthBound(bytes, length)));
    for (int i = 0; mod.xxi != nullptr && i < mod.ins; ++i) {
        std::string name(mod.xxi[i].name, strnlen(mod.xxi[i].name, sizeof mod.xxi[i].name));
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
            name.pop_back();
        out.instrumentNames.push_back(name);
    }
    for (int i = 0; info.seq_data != nullptr && i < info.num_sequences; ++i)
        out.subsongMs.push_back(uint32_t(std::max(0, info.seq_data[i].duration)));
    // A tick lasts 2.5 / tempo seconds; speed counts the ticks of a row.
    out.rowSeconds = mod.bpm > 0 ? 2.5 * std::max(1, mod.spd) / mod.bpm : 0.12;
    listStrikes(mod, out.orderRows, out.strikes);
    releaseDecoder(decoder);
    return ModuleVerdict::playable;
}

bool modRenderModule(const void* bytes, size_t length, uint32_t flags, uint32_t frequency,
                     double seconds, std::vector<int16_t>& out) {
    out.clear();
    Song* song = createSong(static_cast<const uint8_t*>(bytes), length, flags, frequency);
    if (song == nullptr) return false;
    const size_t frames = size_t(std::max(0.0, seconds) * frequency);
    out.reserve(2 * frames);
    NoteStrike strikes[XMP_MAX_CHANNELS];
    while (out.size() < 2 * frames && decodeTick(*song, strikes) >= 0) {
        const size_t n = std::min(song->tickFrames, frames - out.size() / 2);
        out.insert(out.end(), song->tick, song->tick + 2 * n);
    }
    destroySong(song);
    return true;
}
