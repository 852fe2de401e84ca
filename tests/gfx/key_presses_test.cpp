// The window layer's key presses from SDL's events, with no display: SDL's event queue alone.
#include <SDL.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/window.h"

namespace {

// Pushes hand-built SDL events onto SDL's queue, polls the window layer and compares what it then
// reports. The builders zero an event and fill in just the fields a case needs, so no window or
// keyboard is involved. Each test starts and quits SDL itself and walks a table of cases in order.
// The window layer's state carries over from row to row, so a row may depend on the one before it
// and the tables can't be reordered freely.
SDL_Event keyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return event;
}

// A press of the key the layout gives `sym`, wherever it lies.
SDL_Event characterPress(SDL_Keycode sym, SDL_Scancode code) {
    // The scancode's usual character is replaced, so position and character disagree: plus on the
    // right bracket key, for instance, shows which of the two the window layer goes by.
    SDL_Event event = keyEvent(SDL_KEYDOWN, code);
    event.key.keysym.sym = sym;
    return event;
}

SDL_Event quitEvent() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

// The path stays null for begin and complete events, which name no file here. A real path is
// duplicated because a string literal could not be freed.
SDL_Event dropEvent(Uint32 type, const char* path = nullptr) {
    SDL_Event event{};
    event.type = type;
    event.drop.file = path ? SDL_strdup(path) : nullptr; // freed by the poll
    return event;
}

// Each poll gives its key presses and, once a drop is complete, its paths in order, also when a
// drop's events are split between two polls; a file without a begin is a drop of its own.
TEST(KeyPresses, EachPressAndDropOfAPollInOrderAndNoRepeats) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<int> presses;
        // Defaults to empty, so a row without drops also checks that no path is reported.
        std::vector<std::string> dropped = {};
    };
    // The row "a drop begun" expects no paths, and the next row expects both files, since the drop
    // completes only there; the two must stay adjacent. The letter A typed from the M position
    // gives nothing, while M typed from the semicolon position gives keyM, so M is matched by
    // character. The last row pushes nothing straight after a delivered drop, which shows that
    // results last for one poll and do not pile up.
    const Case cases[] = {
        {"two quick presses",
         {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT), keyEvent(SDL_KEYUP, SDL_SCANCODE_RIGHT),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT), keyEvent(SDL_KEYUP, SDL_SCANCODE_RIGHT)},
         {keyRight, keyRight}},
        {"held with auto-repeat",
         {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 1),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 1)},
         {keyLeft}},
        {"order kept",
         {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN)},
         {keySpace, keyUp, keyDown}},
        {"volume keys by their characters",
         {characterPress(SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET),
          characterPress(SDLK_EQUALS, SDL_SCANCODE_EQUALS),
          characterPress(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS),
          characterPress(SDLK_MINUS, SDL_SCANCODE_SLASH),
          characterPress(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS),
          characterPress(SDLK_m, SDL_SCANCODE_SEMICOLON)},
         {keyPlus, keyPlus, keyPlus, keyMinus, keyMinus, keyM}},
        {"media keys as the keys that do the same",
         {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AUDIOPLAY),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AUDIONEXT),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AUDIOPREV),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AUDIOSTOP),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AUDIOMUTE), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_MUTE),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_VOLUMEUP),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_VOLUMEDOWN)},
         {keySpace, keyRight, keyLeft, keyEscape, keyM, keyM, keyPlus, keyMinus}},
        {"other keys left out",
         {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), characterPress(SDLK_a, SDL_SCANCODE_M)},
         {}},
        {"a close request is Escape", {quitEvent()}, {keyEscape}},
        {"two files in one drop, a key between",
         {dropEvent(SDL_DROPBEGIN), dropEvent(SDL_DROPFILE, "/m/a.xm"),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE), dropEvent(SDL_DROPFILE, "/m/b folder"),
          dropEvent(SDL_DROPCOMPLETE)},
         {keySpace},
         {"/m/a.xm", "/m/b folder"}},
        {"a drop begun", {dropEvent(SDL_DROPBEGIN), dropEvent(SDL_DROPFILE, "/m/c.it")}, {}},
        {"and completed in the next poll",
         {dropEvent(SDL_DROPFILE, "/m/d.s3m"), dropEvent(SDL_DROPCOMPLETE)},
         {},
         {"/m/c.it", "/m/d.s3m"}},
        {"a file without a begin", {dropEvent(SDL_DROPFILE, "/m/e.mod")}, {}, {"/m/e.mod"}},
        {"nothing new", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies each event because SDL_PushEvent takes a non-const pointer. It returns 1 only
        // when the event was queued, so comparing with 1 also catches a filtered event, which
        // gives 0.
        for (SDL_Event event : c.events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        // A single poll has to drain everything the case queued; an event left behind would turn
        // up in the next case's results.
        windowPollEvents();
        // Compares length and order as well as values: two quick presses must give keyRight twice,
        // while one press with two repeats gives keyLeft once.
        EXPECT_EQ(windowKeyPresses(), c.presses);
        EXPECT_EQ(windowDroppedPaths(), c.dropped);
    }
    SDL_Quit();
}

SDL_Event windowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = Uint8(what);
    return event;
}

// The window hidden or minimised draws nothing; shown, restored or exposed it draws again.
TEST(WindowHidden, FollowsTheWindowsEvents) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct Case {
        const char* name;
        SDL_WindowEventID event;
        bool hidden;
    };
    // The expected value flips on every row, so an ignored event fails the test. That is why the
    // window is minimised again before "exposed": after "shown" it would already count as visible.
    const Case cases[] = {
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, true},
        {"restored", SDL_WINDOWEVENT_RESTORED, false},
        {"hidden", SDL_WINDOWEVENT_HIDDEN, true},
        {"shown", SDL_WINDOWEVENT_SHOWN, false},
        {"minimised again", SDL_WINDOWEVENT_MINIMIZED, true},
        {"exposed", SDL_WINDOWEVENT_EXPOSED, false},
    };
    // Checks the starting state before any window event is pushed, so that the first row's true
    // must come from its own event.
    windowPollEvents();
    EXPECT_FALSE(windowHidden());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event event = windowEvent(c.event);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        // Polls after each event, since polling once for them all would reveal just the final
        // state.
        windowPollEvents();
        EXPECT_EQ(windowHidden(), c.hidden);
    }
    SDL_Quit();
}

} // namespace
