#include "scene/state.h"
#include "music/music.h"
#include "platform/modplayer/modplayer.h"

void playSong(int index) {
    const SongEntry& song = songTable[index];
    modMusicFree();
    modMusicLoad(1, song.module, 0, song.size, modLoadLoop | modLoadSensitiveRamp);
    // A loaded module stays silent until it plays, so syncs registered first are in place
    // before the mixer can reach the song's first tick: its first notes raise their events.
    uint32_t* handles = state.music.syncHandles;
    for (uint32_t n = 1; n <= 32; ++n) {
        modMusicRemoveSync(handles[n - 1]);
        handles[n - 1] = modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, onInstrumentSync, n);
    }
    modMusicPlay();
}
