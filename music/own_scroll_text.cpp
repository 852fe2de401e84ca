#include <string>

#include "music/music.h"
#include "music/playlist_files.h"

namespace {

// The scroller font leaves the cells of these empty.
bool scrollerDrawsNothing(char c) {
    return c == ';' || c == '@' || c == '%';
}

// `text` in the scroller font's characters, with runs of more than three spaces made three.
std::string scrollerWords(const std::string& text) {
    std::string words;
    int spaces = 0;
    for (char c : fontText(text)) {
        if (scrollerDrawsNothing(c)) c = ' ';
        spaces = c == ' ' ? spaces + 1 : 0;
        if (spaces <= 3) words += c;
    }
    return words;
}

} // namespace

std::string ownScrollText(const std::string& title, const ModuleDescription& module) {
    std::string words = scrollerWords(module.message);
    if (words.empty()) {
        std::string names;
        for (const std::string& name : module.instrumentNames)
            names += name + "   ";
        words = scrollerWords(names);
    }
    std::string text = "Now playing: " + scrollerWords(title);
    if (!words.empty()) text += " ... " + words;
    return text + "     ";
}
