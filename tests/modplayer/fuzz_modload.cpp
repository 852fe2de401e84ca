// libFuzzer target: module bytes through load, play and a few seconds of offline mixing with
// every instrument watched. An input starting with 'P' is a list of patches (offset high, offset
// low, value) on one of the test fixtures (the second byte's low bit picks the XM or the MOD), so
// that mutations reach the decoder's deeper paths with well-formed headers; any other input is
// taken as the module file itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/modplayer/modplayer.h"
#include "tests/modplayer/fixtures.h"

namespace {

void checkEvent(uint32_t, uint32_t data, uint32_t user) {
    if (user < 1 || user > 32 || (data & 0xFFFF) > 119 || (data >> 16) > 64) std::abort();
}

Bytes patchedFixture(const uint8_t* data, size_t size) {
    static const Bytes xm = fixtureXm();
    static const Bytes mod = fixtureMod();
    Bytes module = size > 1 && (data[1] & 1) ? xm : mod;
    for (size_t i = 2; i + 3 <= size; i += 3)
        module[size_t(data[i] << 8 | data[i + 1]) % module.size()] = data[i + 2];
    return module;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = modInitOffline(44100) != 0;
    if (!ready) std::abort();
    Bytes module =
        size > 0 && data[0] == 'P' ? patchedFixture(data, size) : Bytes(data, data + size);
    if (modMusicLoad(1, module.data(), 0, uint32_t(module.size()), modLoadLoop)) {
        modMusicPlay();
        for (uint32_t n = 1; n <= 32; ++n)
            modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, checkEvent, n);
        std::vector<int16_t> buffer(2 * 4410);
        for (int i = 0; i < 30; ++i)
            modRenderOffline(buffer.data(), 4410);
    } else if (modMusicIsActive()) {
        std::abort();
    }
    modMusicFree();
    return 0;
}
