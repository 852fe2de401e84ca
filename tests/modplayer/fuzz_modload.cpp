// libFuzzer target: module bytes through describe, load, play and a few seconds of offline mixing
// with every instrument watched, once held to the built-in songs' two formats and once in any
// format the decoder reads (files given by the user). An input starting with 'P' is a list of
// patches (offset high, offset low, value) on one of the test modules (the second byte picks the
// XM, the MOD, the S3M or the IT), so that mutations reach the decoder's deeper paths with
// well-formed headers; any other input is taken as the module file itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/accent_finder.h"
#include "platform/modplayer/modplayer.h"
#include "tests/modplayer/fixtures.h"
#include "tests/music/own_modules.h"

namespace {

void checkEvent(uint32_t, uint32_t data, uint32_t user) {
    if (user < 1 || user > 32 || (data & 0xFFFF) > 119 || (data >> 16) > 64) std::abort();
}

Bytes patchedFixture(const uint8_t* data, size_t size) {
    static const Bytes fixtures[] = {fixtureXm(), fixtureMod(), beatS3m("fuzz"), beatIt("fuzz")};
    Bytes module = fixtures[size > 1 ? data[1] % 4 : 0];
    for (size_t i = 2; i + 3 <= size; i += 3)
        module[size_t(data[i] << 8 | data[i + 1]) % module.size()] = data[i + 2];
    return module;
}

void play(const Bytes& module, uint32_t flags) {
    ModuleDescription description;
    std::string why;
    if (modDescribe(module.data(), module.size(), flags, description, why) ==
        ModuleVerdict::playable) {
        FoundAccents accents = findAccents(description);
        if (accents.stretches.size() != description.orderRows.size()) std::abort();
        for (const StretchAccents& stretch : accents.stretches)
            if (stretch.instrumentA > 32 || stretch.instrumentB > 32) std::abort();
        int shift = findNoteBarShift(description.strikes);
        if (shift < -30 || shift > 30) std::abort();
    }
    if (modMusicLoad(1, module.data(), 0, uint32_t(module.size()), flags)) {
        for (uint32_t n = 1; n <= 32; ++n)
            modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, checkEvent, n);
        modMusicPlay();
        std::vector<int16_t> buffer(2 * 4410);
        for (int i = 0; i < 30; ++i)
            modRenderOffline(buffer.data(), 4410);
    } else if (modMusicIsActive()) {
        std::abort();
    }
    modMusicFree();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = modInitOffline(44100) != 0;
    if (!ready) std::abort();
    Bytes module =
        size > 0 && data[0] == 'P' ? patchedFixture(data, size) : Bytes(data, data + size);
    play(module, modLoadLoop);
    play(module, modLoadLoop | modLoadAnyFormat);
    return 0;
}
