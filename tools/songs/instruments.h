// Turning synthesised waves into tracker instruments: pitch set through the relative note and
// finetune, loops over whole periods, and the volume envelopes a part needs.
#pragma once

#include "tools/songs/module.h"
#include "tools/songs/synth.h"

// Played at `note`, the sample runs at `rate` frames per second (Extended Module pitch rule:
// C-4 = 8363 Hz before relative note and finetune).
void setPlaybackRate(Sample& s, float rate, int note);

// A one-shot drum sampled at `rate`, sounding at its natural pitch when struck at `note`.
Instrument drumInstrument(const char* name, const Wave& w, float rate, int note, uint8_t volume,
                          uint8_t pan);

// The decay of drums sampled at `rate` as a volume envelope for a song at `tempo` BPM (it stays
// above every one of them), and a wave divided by what that envelope applies through each tick.
Envelope decayEnvelope(const std::vector<Wave>& waves, float rate, int tempo);
Wave withoutEnvelope(const Wave& w, const Envelope& e, float rate, int tempo);

// The same drum for a song at `tempo` BPM, its decay carried by the volume envelope: the sample
// holds the sound divided by that envelope, so its quiet tail keeps the whole 8-bit range and
// the player multiplies the decay back tick by tick.
Instrument envelopedDrum(const char* name, const Wave& w, float rate, int note, uint8_t volume,
                         uint8_t pan, int tempo);

// A looped tone made of periods of `period` frames. Note n sounds at the pitch of note
// n + transpose (note 48 = middle C). loopStart: where the loop begins (the whole wave after it
// repeats); a negative value leaves the sample unlooped.
Instrument toneInstrument(const char* name, const Wave& w, double period, int transpose,
                          uint8_t volume, uint8_t pan, int loopStart = 0);

// Envelopes in ticks. pluck: quick fall to silence; hold: attack, sustain at `level`, released by
// key-off through the fadeout.
Envelope pluckEnvelope(int ticks);
Envelope holdEnvelope(int attack, int decay, int level);
