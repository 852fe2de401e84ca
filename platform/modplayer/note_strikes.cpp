#include "platform/modplayer/note_strikes.h"

#include <algorithm>

namespace {

// The decoder's effect numbers for the effects that decide whether and when a cell strikes.
constexpr uint8_t effectTonePortamento = 0x03;
constexpr uint8_t effectTonePortamentoVolumeSlide = 0x05;
constexpr uint8_t effectExtended = 0x0E;
constexpr uint8_t extendedNoteDelay = 0x0D;

bool glides(const xmp_event& e) {
    return e.fxt == effectTonePortamento || e.fxt == effectTonePortamentoVolumeSlide ||
           e.f2t == effectTonePortamento || e.f2t == effectTonePortamentoVolumeSlide;
}

int noteDelay(const xmp_event& e) {
    if (e.fxt == effectExtended && e.fxp >> 4 == extendedNoteDelay) return e.fxp & 0x0F;
    if (e.f2t == effectExtended && e.f2p >> 4 == extendedNoteDelay) return e.f2p & 0x0F;
    return 0;
}

// Plays one cell's note and instrument on a channel; true with the strike filled in when it
// strikes a note.
bool playCell(ChannelStrikeState& state, int note, int instrument, bool glide, int instruments,
              const xmp_channel_info& live, NoteStrike& strike) {
    if (instrument != 0) state.instrument = uint8_t(instrument);
    int ours = note - decoderNoteOfC0;
    // Notes 0x81 and up are note-off, cut and fade; a note below C-0 cannot come from either
    // format's cells but is kept out of the 0..119 range the callbacks rely on.
    if (note == 0 || note >= XMP_KEY_OFF || glide || ours < 0 || ours > 119) return false;
    if (state.instrument == 0 || state.instrument > instruments) return false;
    strike = {state.instrument, uint32_t(ours), std::min<uint32_t>(live.volume, 64)};
    return true;
}

} // namespace

int findNoteStrikes(const xmp_frame_info& frame, int channels, int instruments,
                    ChannelStrikeState* states, NoteStrike* out) {
    int count = 0;
    for (int c = 0; c < channels; ++c) {
        ChannelStrikeState& state = states[c];
        const xmp_channel_info& live = frame.channel_info[c];
        const xmp_event& cell = live.event;
        if (frame.frame == 0) {
            // A new row (pattern delays repeat ticks, not row starts): a delay left from the
            // row before never played.
            state.delayedNote = 0;
            state.delayedInstrument = 0;
            int delay = noteDelay(cell);
            if (delay > 0) {
                state.delayedNote = glides(cell) ? 0 : cell.note;
                state.delayedInstrument = cell.ins;
                state.delayTick = delay;
                continue;
            }
            if (playCell(state, cell.note, cell.ins, glides(cell), instruments, live, out[count]))
                ++count;
        } else if ((state.delayedNote != 0 || state.delayedInstrument != 0) &&
                   frame.frame == state.delayTick) {
            int note = state.delayedNote;
            int instrument = state.delayedInstrument;
            state.delayedNote = 0;
            state.delayedInstrument = 0;
            if (playCell(state, note, instrument, false, instruments, live, out[count])) ++count;
        }
    }
    return count;
}
