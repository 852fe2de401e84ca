// Accents and the note bars' window for the user's own modules, found from the pattern data.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/modplayer/modplayer.h"

// The instruments that set the accents while one order position plays.
struct StretchAccents {
    uint8_t instrumentA; // from 1; 0 only when the module strikes no watched instrument
    uint8_t instrumentB;
};

struct FoundAccents {
    std::vector<StretchAccents> stretches; // one per order position of the module
    bool onTheBeat; // some stretch's A was found by the beat rule, not by the fallback
};

// Instruments 1 to 32 are watched; the rule looks at their strikes only.
FoundAccents findAccents(const ModuleDescription& module);

// How far to move the note bars' 60-note window up from notes 30..89 so that it holds as many of
// the module's strikes as it can (the smallest move among equals); -30 to +30.
int findNoteBarShift(const std::vector<ModuleStrike>& strikes);
