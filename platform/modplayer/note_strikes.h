// Finds the notes struck on each tick from the decoder's frame information: the row's cell of
// every channel (the same on each tick of the row) and the channel's live volume.
//
// A cell strikes when it holds a note (not a note-off) and no tone portamento (effect 3 or 5, or
// the volume column's portamento, which glide to the note instead). A note delay EDx moves the
// strike from tick 0 to tick x of the row; a delay the row never reaches strikes nothing, as the
// decoder then never plays the note. A note without an instrument number strikes the
// channel's current instrument, the last one any cell of the channel named.
//
// Note numbers: the decoder counts notes from 1 and lifts Extended Module notes by an octave, so
// an XM note n (1 = C-0) arrives as n + 12 and our note is that minus 13: C-0 = 0 .. B-7 = 95.
// Four-channel modules give periods, which the decoder turns into round(12 log2(13696 / period))
// + 1; the same subtraction puts ProTracker's C-1 (period 856) at 36, C-2 (428) at 48 and
// C-3 (214) at 60: a sample sounds at the note an Extended Module would show for the same pitch.
#pragma once

#include <cstdint>

#include <xmp.h>

struct ChannelStrikeState {
    uint8_t instrument;        // current instrument, from 1; 0 before any cell named one
    uint8_t delayedNote;       // the decoder's note waiting for its delay tick; 0 none
    uint8_t delayedInstrument; // the waiting cell's instrument number; 0 none
    int delayTick;             // tick of the row at which the waiting cell is played
};

struct NoteStrike {
    uint32_t instrument; // from 1
    uint32_t note;       // 0..119, C-0 = 0
    uint32_t volume;     // 0..64, the channel's volume as mixed on the note's first tick
                         // (the note's volume with envelope and global volume applied)
};

// The decoder's note number for our note 0 (C-0).
constexpr int decoderNoteOfC0 = 13;

// Call once after every decoded tick. states holds one entry per channel, zero at the start of
// the module. Writes at most `channels` strikes to out and returns their count, in channel order.
int findNoteStrikes(const xmp_frame_info& frame, int channels, int instruments,
                    ChannelStrikeState* states, NoteStrike* out);
