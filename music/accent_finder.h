// Accents and the note bars' window for the user's own modules, found from the pattern data.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/modplayer/modplayer.h"

struct FoundAccents {
    uint32_t instrumentA; // from 1; 0 only when the module strikes no watched instrument
    uint32_t instrumentB;
    bool onTheBeat; // found by the beat rule; false when the fallback chose them
};

// Instruments 1 to 32 are watched; the rule looks at their strikes only.
FoundAccents findAccents(const ModuleDescription& module);

// How far to move the note bars' 60-note window up from notes 30..89 so that it holds as many of
// the module's strikes as it can (the smallest move among equals); -30 to +30.
int findNoteBarShift(const std::vector<ModuleStrike>& strikes);
