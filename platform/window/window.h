// The window and the rest of the operating system the program uses: one borderless, topmost,
// full-screen window (or, on request, a resizable one) with the cursor hidden, the key state, the
// millisecond timer, sleep, a message box and process exit. Main thread only.
//
// On the desktop and in a page (the same calls over SDL2's backends):
// - The frame loop: on the desktop the program's own loop presents, polls and sleeps to the
//   refresh; in a page the browser owns it (requestAnimationFrame calls the program once per
//   refresh), nothing may sleep or wait, and the window is the page's canvas, kept at the browser
//   window's size in device pixels (windowSetSize).
// - Files: on the desktop paths from the command line; in a page the bytes of files the user drops
//   or chooses, which the page writes under /music of its in-memory file system first.
// - A message box is SDL's on the desktop, the browser's alert in a page; the text goes to
//   standard error either way (the page's console). An exit in a page stops its frame loop; the
//   page stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// Key codes polled by the frame loop (the values of the virtual-key codes they stand for).
constexpr int keyLeft = 0x25;
constexpr int keyUp = 0x26;
constexpr int keyRight = 0x27;
constexpr int keyDown = 0x28;
constexpr int keyEscape = 0x1B;
constexpr int keySpace = 0x20;
constexpr int keyPeriod = 0xBE;
constexpr int keyComma = 0xBC;
constexpr int keyLeftBracket = 0xDB;
constexpr int keyRightBracket = 0xDD;
constexpr int keyPlus = 0xBB;  // + and the keypad's +
constexpr int keyMinus = 0xBD; // - and the keypad's -
constexpr int keyM = 0x4D;
// The keyboard's media keys, where the system hands them to the window, read as the keys that do
// the same: play/pause as Space, next and previous track as Right and Left, stop as Escape, mute
// as m, volume up and down as + and -.

struct WindowRequest {
    int width, height; // the window's size when it is not full screen
    bool fullScreen;   // borderless, always on top, covering the whole monitor
    int displayIndex;  // the monitor, counted from 0; -1 the first
    const char* title; // UTF-8
};

// Opens an OpenGL-capable window. Full screen, it is created at the monitor's own size and
// place, so that it covers the monitor also where no window manager acts on the full-screen
// request; otherwise it is resizable, centred on the monitor. A video driver that shows nothing
// (SDL's offscreen and dummy drivers) is refused. Null, with the reason in `error` ("no
// display ..." when there is no screen to show on), when it cannot be opened.
SDL_Window* windowCreate(const WindowRequest& request, std::string& error);
// Gives the window this size in pixels (a page's canvas, which the page keeps at the browser
// window's size in device pixels); the next present letterboxes into it.
void windowSetSize(int width, int height);
// The monitor's refresh rate in Hz, 0 when the system does not tell.
int windowRefreshRate();
void windowHideCursor();
// Reads the window system's pending events. A close request from the window manager reads as a
// press of Escape.
void windowPollEvents();
// The keys of window.h pressed during the last poll, in the order they went down: each press
// once, so that two quick presses in one frame count as two, and a key held down (the system's
// auto-repeat) once.
const std::vector<int>& windowKeyPresses();
// The files and folders dropped onto the window whose drops were completed during the last poll,
// in the order dropped (UTF-8 paths). A drop that the window system hands over across two polls
// comes whole in the later one.
const std::vector<std::string>& windowDroppedPaths();
// Whether the window is hidden or minimised, as of the last poll: nothing drawn would show.
bool windowHidden();
// Waits until an event comes or `milliseconds` pass, leaving the event for the next poll.
void windowWaitEvents(uint32_t milliseconds);
// Milliseconds since the program started, as a 64-bit count that does not wrap.
uint64_t windowTimeMs();
void windowSleep(uint32_t milliseconds);
// Shows a modal message box with an error icon, and writes the same text to standard error as one
// line, "program: text". For an error that ends the program: an interrupt, terminate or hang-up
// signal ends it while the box is up, and the box ends with the program, whatever ends it.
void windowErrorBox(const char* text, const char* caption, const char* program);
[[noreturn]] void windowExitProcess(int code);
