// The scroller's text for an own module: what plays and the module's own words, in the scroller
// font's characters.
#include <gtest/gtest.h>

#include "music/music.h"

namespace {

// Each case compares the whole text, with its five closing spaces. The message wins over the
// instrument names, its line break becoming a space; names that are all blank count as no words,
// which drops the dots too.
TEST(OwnScrollText, SaysWhatPlaysWithTheModulesOwnWords) {
    const struct {
        const char* name;
        const char* title;
        const char* message;
        std::vector<std::string> instruments;
        const char* text;
    } cases[] = {
        {"the song message first",
         "Deep Blue",
         "Made in 1994\nby Someone",
         {"kick", "snare"},
         "Now playing: Deep Blue ... Made in 1994 by Someone     "},
        {"else the instruments' names",
         "Deep Blue",
         "",
         {"greets to", "", "the crew"},
         "Now playing: Deep Blue ... greets to   the crew     "},
        {"nothing of its own", "Deep Blue", "", {"", " "}, "Now playing: Deep Blue     "},
        {"folded into the font's characters",
         "Caf\xc3\xa9",
         "a;b@c%d      e\x01\xff",
         {},
         "Now playing: Cafe ... a b c d   e y     "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleDescription module;
        module.message = c.message;
        module.instrumentNames = c.instruments;
        // In the last case the UTF-8 pair c3 a9 becomes e, while the lone byte ff, which is not
        // valid UTF-8, becomes y; six spaces shrink to three.
        EXPECT_EQ(ownScrollText(c.title, module), c.text);
    }
}

} // namespace
