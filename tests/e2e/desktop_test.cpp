// The real program on the desktop, in a window of an Xvfb of its own and on a session bus of the
// test's own (the test runs under dbus-run-session). As an MPRIS player: the desktop sees its
// name, Identity and Metadata, drives it with Next, PlayPause and Volume and hears of each change
// through PropertiesChanged, Seek and SetPosition move it within the song (announced by Seeked),
// and Stop fades it out and ends it with 0; a program that never took
// the name fails the first step. Files dropped onto its window by an X client (the XDND protocol,
// as file managers drop) become its playlist, seen through the player's Metadata.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <systemd/sd-bus.h>

#include "tests/music/own_modules.h"
#include "tests/support/x_server.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* playerName = "org.mpris.MediaPlayer2.vantrel";
constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

// The properties named in the PropertiesChanged signals of the player's interface so far.
std::set<std::string> changed;

int onPropertiesChanged(sd_bus_message* m, void*, sd_bus_error*) {
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || std::string(interface) != playerInterface)
        return 0;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0 || sd_bus_message_skip(m, "v") < 0) return 0;
        changed.insert(name);
        sd_bus_message_exit_container(m);
    }
    return 0;
}

// The first window under `parent` named `name`.
Window findWindow(Display* d, Window parent, const char* name) {
    char* own = nullptr;
    if (XFetchName(d, parent, &own) && own) {
        const bool found = std::string(own) == name;
        XFree(own);
        if (found) return parent;
    }
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(d, parent, &root, &up, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = findWindow(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

// Drops `paths` onto the window named `name` as a file manager does (XDND: enter, position, drop,
// the paths handed over as a text/uri-list, finished). Empty when the window took the drop, else
// what went wrong.
std::string dropFiles(const char* name, const std::vector<std::string>& paths) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return "no display";
    auto atom = [d](const char* n) { return XInternAtom(d, n, False); };
    const Atom aware = atom("XdndAware"), enter = atom("XdndEnter"),
               position = atom("XdndPosition"), status = atom("XdndStatus"),
               drop = atom("XdndDrop"), finished = atom("XdndFinished"),
               selection = atom("XdndSelection"), copy = atom("XdndActionCopy"),
               uriList = atom("text/uri-list");
    std::string failure;
    const Window target = findWindow(d, DefaultRootWindow(d), name);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* version = nullptr;
    if (!target)
        failure = std::string("no window named ") + name;
    else if (XGetWindowProperty(d, target, aware, 0, 1, False, XA_ATOM, &type, &format, &items,
                                &after, &version) != Success ||
             items == 0)
        failure = "the window takes no drops (no XdndAware)";
    if (version) XFree(version);
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    auto send = [&](Atom message, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = message;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    };
    std::string uris;
    for (const std::string& path : paths)
        uris += "file://" + path + "\r\n";
    // The source answers the target until it reports the drop finished (or 10 s pass).
    auto await = [&](Atom message, bool& accepted) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == SelectionRequest) {
                    const XSelectionRequestEvent& r = e.xselectionrequest;
                    XEvent reply{};
                    reply.xselection = {SelectionNotify, 0,        True, d,     r.requestor,
                                        r.selection,     r.target, None, r.time};
                    if (r.target == uriList) {
                        XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(uris.data()),
                                        int(uris.size()));
                        reply.xselection.property = r.property;
                    }
                    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                    XFlush(d);
                }
                if (e.type == ClientMessage && e.xclient.message_type == message) {
                    accepted = (e.xclient.data.l[1] & 1) != 0;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    if (failure.empty()) {
        XSetSelectionOwner(d, selection, source, CurrentTime);
        send(enter, 5L << 24, long(uriList), 0, 0);
        send(position, 0, 10 << 16 | 10, CurrentTime, long(copy));
        bool accepted = false;
        if (!await(status, accepted))
            failure = "no XdndStatus";
        else if (!accepted)
            failure = "the window refused the drop";
        else {
            send(drop, 0, CurrentTime, 0, 0);
            if (!await(finished, accepted))
                failure = "no XdndFinished";
            else if (!accepted)
                failure = "the drop did not finish";
        }
    }
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    return failure;
}

// The positions of the Seeked signals so far, microseconds.
std::vector<int64_t> seeked;

int onSeeked(sd_bus_message* m, void*, sd_bus_error*) {
    int64_t position = 0;
    if (sd_bus_message_read(m, "x", &position) >= 0) seeked.push_back(position);
    return 0;
}

class MediaControls : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
            << "no session bus: the test runs under dbus-run-session";
        std::string failure;
        ASSERT_TRUE(x.start(failure)) << failure;
        ASSERT_GE(sd_bus_open_user(&bus), 0);
        ASSERT_GE(sd_bus_match_signal(bus, nullptr, nullptr, objectPath,
                                      "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                      onPropertiesChanged, nullptr),
                  0);
        ASSERT_GE(sd_bus_match_signal(bus, nullptr, nullptr, objectPath, playerInterface, "Seeked",
                                      onSeeked, nullptr),
                  0);
    }

    // Starts the program in a window, its standard error into `errors`; with `busAddress` set,
    // on that bus instead of the session's.
    void start(const char* busAddress = nullptr) {
        program = fork();
        if (program == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (busAddress) {
                setenv("DBUS_SESSION_BUS_ADDRESS", busAddress, 1);
                unsetenv("XDG_RUNTIME_DIR");
            }
            freopen(errors.c_str(), "w", stderr);
            execl(VANTREL_PROGRAM, VANTREL_PROGRAM, "--window", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(program, 0);
    }

    // Waits up to `seconds` for the program to end; its exit code, -1 when it did not end so.
    int ended(double seconds) {
        int status = -1;
        if (!within(seconds, [&] { return waitpid(program, &status, WNOHANG) == program; }))
            return -1;
        program = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errorText() {
        std::ifstream in(errors);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    void TearDown() override {
        if (program > 0 && waitpid(program, nullptr, WNOHANG) == 0) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        sd_bus_flush_close_unref(bus);
        std::remove(errors.c_str());
    }

    // Reads the bus for `seconds` or until `done` holds; whether it held.
    template <typename Done> bool within(double seconds, Done done) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() > end) return false;
            while (sd_bus_process(bus, nullptr) > 0) {
            }
            sd_bus_wait(bus, 50000);
        }
        return true;
    }

    bool nameTaken() {
        sd_bus_message* reply = nullptr;
        int has = 0;
        if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s",
                               playerName) >= 0)
            sd_bus_message_read(reply, "b", &has);
        sd_bus_message_unref(reply);
        return has != 0;
    }

    std::string text(const char* interface, const char* name) {
        char* value = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        int r = sd_bus_get_property_string(bus, playerName, objectPath, interface, name, &error,
                                           &value);
        EXPECT_GE(r, 0) << name << ": " << (error.message ? error.message : "");
        sd_bus_error_free(&error);
        std::string s = value ? value : "";
        free(value);
        return s;
    }

    template <typename T> T trivial(const char* name, char type) {
        T value{};
        sd_bus_error error = SD_BUS_ERROR_NULL;
        EXPECT_GE(sd_bus_get_property_trivial(bus, playerName, objectPath, playerInterface, name,
                                              &error, type, &value),
                  0)
            << name << ": " << (error.message ? error.message : "");
        sd_bus_error_free(&error);
        return value;
    }

    struct Metadata {
        std::string trackId, title, artist;
        int64_t lengthUs = 0;
    };

    Metadata metadata() {
        Metadata d;
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        int r = sd_bus_get_property(bus, playerName, objectPath, playerInterface, "Metadata",
                                    &error, &reply, "a{sv}");
        EXPECT_GE(r, 0) << (error.message ? error.message : "");
        sd_bus_error_free(&error);
        if (r < 0) return d;
        sd_bus_message_enter_container(reply, 'a', "{sv}");
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(reply, "s", &key);
            const std::string k = key;
            const char* s = nullptr;
            if (k == "mpris:trackid" && sd_bus_message_read(reply, "v", "o", &s) >= 0)
                d.trackId = s;
            else if (k == "xesam:title" && sd_bus_message_read(reply, "v", "s", &s) >= 0)
                d.title = s;
            else if (k == "xesam:artist" && sd_bus_message_read(reply, "v", "as", 1, &s) >= 0)
                d.artist = s;
            else if (k == "mpris:length")
                sd_bus_message_read(reply, "v", "x", &d.lengthUs);
            else
                sd_bus_message_skip(reply, "v");
            sd_bus_message_exit_container(reply);
        }
        sd_bus_message_unref(reply);
        return d;
    }

    void call(const char* method) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        EXPECT_GE(sd_bus_call_method(bus, playerName, objectPath, playerInterface, method, &error,
                                     nullptr, ""),
                  0)
            << method << ": " << (error.message ? error.message : "");
        sd_bus_error_free(&error);
    }

    // Calls `method` and waits until PropertiesChanged names `property`.
    bool callAndHear(const char* method, const char* property) {
        changed.clear();
        call(method);
        return within(5, [&] { return changed.count(property) > 0; });
    }

    XServer x;
    sd_bus* bus = nullptr;
    pid_t program = -1;
    const std::string errors = "/tmp/media-controls-" + std::to_string(getpid()) + ".err";
};

TEST_F(MediaControls, TheDesktopSeesAndDrivesThePlayer) {
    start();
    ASSERT_TRUE(within(30, [&] { return nameTaken(); })) << playerName << " never appeared";
    EXPECT_EQ(text(rootInterface, "Identity"), "Vantrel");
    EXPECT_TRUE(trivial<int>("CanGoNext", 'b'));
    EXPECT_TRUE(trivial<int>("CanPause", 'b'));

    // The first song, "kestryn - skyline drive", as artist and title.
    const Metadata first = metadata();
    EXPECT_EQ(first.title, "skyline drive");
    EXPECT_EQ(first.artist, "kestryn");
    EXPECT_EQ(first.trackId, "/org/vantrel/track/0");
    EXPECT_GT(first.lengthUs, 60'000'000);
    EXPECT_EQ(text(playerInterface, "PlaybackStatus"), "Playing");

    ASSERT_TRUE(callAndHear("Next", "Metadata")) << "no PropertiesChanged after Next";
    const Metadata second = metadata();
    EXPECT_EQ(second.title, "wire walk");
    EXPECT_EQ(second.trackId, "/org/vantrel/track/1");

    // Paused, the song stands still: Position, the place heard, moves by no more than the
    // output's measured latency wavers (a few milliseconds) where playing moves it a second.
    ASSERT_TRUE(callAndHear("PlayPause", "PlaybackStatus")) << "no PropertiesChanged on pausing";
    EXPECT_EQ(text(playerInterface, "PlaybackStatus"), "Paused");
    const int64_t pausedAt = trivial<int64_t>("Position", 'x');
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_NEAR(double(trivial<int64_t>("Position", 'x')), double(pausedAt), 50'000);
    ASSERT_TRUE(callAndHear("PlayPause", "PlaybackStatus"));
    EXPECT_EQ(text(playerInterface, "PlaybackStatus"), "Playing");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GT(trivial<int64_t>("Position", 'x'), pausedAt + 200'000) << "the time runs again";

    // Seek moves on from where the song is, SetPosition to a place in the playing track (one of
    // another track is passed over); each is announced by Seeked.
    struct SeekCase {
        const char* name;
        const char* method;
        std::string track;
        int64_t microseconds;
        int64_t from, to; // where Position lands, microseconds, around the start of the seek
    };
    const int64_t before = trivial<int64_t>("Position", 'x');
    const SeekCase seeks[] = {
        {"20 s on", "Seek", "", 20'000'000, before + 19'000'000, before + 23'000'000},
        {"to 5 s", "SetPosition", "/org/vantrel/track/1", 5'000'000, 4'800'000, 6'500'000},
        {"a track not playing", "SetPosition", "/org/vantrel/track/7", 40'000'000, 4'800'000,
         8'000'000},
        {"back past the start", "Seek", "", -60'000'000, 0, 1'500'000},
    };
    for (const SeekCase& c : seeks) {
        SCOPED_TRACE(c.name);
        seeked.clear();
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r =
            c.track.empty()
                ? sd_bus_call_method(bus, playerName, objectPath, playerInterface, c.method, &error,
                                     nullptr, "x", c.microseconds)
                : sd_bus_call_method(bus, playerName, objectPath, playerInterface, c.method, &error,
                                     nullptr, "ox", c.track.c_str(), c.microseconds);
        EXPECT_GE(r, 0) << (error.message ? error.message : "");
        sd_bus_error_free(&error);
        const bool moves = c.track != "/org/vantrel/track/7";
        EXPECT_EQ(within(moves ? 5 : 1, [&] { return !seeked.empty(); }), moves);
        const int64_t now = trivial<int64_t>("Position", 'x');
        EXPECT_GE(now, c.from);
        EXPECT_LE(now, c.to);
        if (moves && !seeked.empty()) {
            EXPECT_NEAR(double(seeked.back()), double(now), 1e6);
        }
    }
    EXPECT_EQ(metadata().title, "wire walk") << "seeking kept the song";

    // The volume round-trips, and a set beyond full is full.
    struct VolumeCase {
        double set, read;
    };
    for (const VolumeCase& c : {VolumeCase{0.5, 0.5}, VolumeCase{0.0, 0.0}, VolumeCase{2.0, 1.0},
                                VolumeCase{0.25, 0.25}}) {
        SCOPED_TRACE("Volume " + std::to_string(c.set));
        changed.clear();
        sd_bus_error error = SD_BUS_ERROR_NULL;
        EXPECT_GE(sd_bus_set_property(bus, playerName, objectPath, playerInterface, "Volume",
                                      &error, "d", c.set),
                  0)
            << (error.message ? error.message : "");
        sd_bus_error_free(&error);
        EXPECT_TRUE(within(5, [&] { return changed.count("Volume") > 0; }))
            << "no PropertiesChanged for the volume";
        EXPECT_NEAR(trivial<double>("Volume", 'd'), c.read, 1e-5);
    }

    // Stop fades out as Escape does, then the program ends with 0.
    const auto stopped = Clock::now();
    call("Stop");
    EXPECT_EQ(ended(10), 0) << "Stop did not end the program with 0: " << errorText();
    const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
    EXPECT_GT(seconds, 0.4) << "ended before its fade";
}

// The keys and the keyboard's media keys as the X server sends them (xdotool), seen through the
// player's properties: each media key does what its key does.
TEST_F(MediaControls, KeysAndMediaKeysDriveThePlayer) {
    start();
    ASSERT_TRUE(within(30, [&] { return nameTaken(); })) << playerName << " never appeared";
    struct Case {
        const char* key;
        const char* title;  // afterwards
        const char* status; // afterwards
        double volume;      // afterwards
    };
    const double down2 = std::pow(10.0, -2.0 / 20), down4 = std::pow(10.0, -4.0 / 20);
    const Case cases[] = {
        {"XF86AudioNext", "wire walk", "Playing", 1},
        {"XF86AudioPrev", "skyline drive", "Playing", 1},
        {"XF86AudioPlay", "skyline drive", "Paused", 1},
        {"XF86AudioPlay", "skyline drive", "Playing", 1},
        {"XF86AudioLowerVolume", "skyline drive", "Playing", down2},
        {"minus", "skyline drive", "Playing", down4},
        {"KP_Subtract", "skyline drive", "Playing", down4 * down2},
        {"plus", "skyline drive", "Playing", down4},
        {"KP_Add", "skyline drive", "Playing", down2},
        {"XF86AudioRaiseVolume", "skyline drive", "Playing", 1},
        {"XF86AudioRaiseVolume", "skyline drive", "Playing", 1}, // never above full
        {"m", "skyline drive", "Playing", 0},
        {"XF86AudioMute", "skyline drive", "Playing", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string command = std::string("xdotool key ") + c.key;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(within(5,
                           [&] {
                               return metadata().title == c.title &&
                                      text(playerInterface, "PlaybackStatus") == c.status &&
                                      std::abs(trivial<double>("Volume", 'd') - c.volume) < 1e-4;
                           }))
            << metadata().title << ", " << text(playerInterface, "PlaybackStatus") << ", "
            << trivial<double>("Volume", 'd');
    }
    const auto stopped = Clock::now();
    ASSERT_EQ(std::system("xdotool key XF86AudioStop"), 0);
    EXPECT_EQ(ended(10), 0) << "the stop key did not end the program with 0: " << errorText();
    EXPECT_GT(std::chrono::duration<double>(Clock::now() - stopped).count(), 0.4);
}

// Without a bus the show runs as ever and says nothing of it.
TEST_F(MediaControls, NoBusNoError) {
    start("unix:path=/nonexistent/bus");
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_FALSE(nameTaken());
    ASSERT_EQ(waitpid(program, nullptr, WNOHANG), 0) << "the program ended: " << errorText();
    kill(program, SIGTERM); // a close request: Escape
    EXPECT_EQ(ended(10), 0);
    const std::string said = errorText();
    EXPECT_EQ(said.find("bus"), std::string::npos) << said;
    EXPECT_EQ(said.find("MPRIS"), std::string::npos) << said;
}

} // namespace

namespace {

// Dropped onto the built-in show, modules replace its songs and the first plays; dropped onto the
// user's playlist, they are added at its end and the first of them plays. A file that is no
// module is named and left out.
TEST_F(MediaControls, DroppedFilesBecomeThePlaylist) {
    TempFolder temp("dropped");
    // Speed 31: a pass lasts 20 s, so that no song ends by itself meanwhile.
    writeModule(temp.path / "a.xm", beatXm("First Beat", 31));
    writeModule(temp.path / "b.xm", beatXm("Second Beat", 31));
    writeModule(temp.path / "more" / "c.xm", beatXm("Third Beat", 31));
    std::ofstream(temp.path / "notes.txt") << "no module";
    start();
    ASSERT_TRUE(within(30, [&] { return nameTaken(); })) << playerName << " never appeared";
    EXPECT_EQ(metadata().title, "skyline drive");
    auto titleBecomes = [&](const std::string& title) {
        return within(10, [&] { return metadata().title == title; });
    };

    ASSERT_EQ(
        dropFiles("Vantrel", {(temp.path / "a.xm").string(), (temp.path / "notes.txt").string(),
                              (temp.path / "b.xm").string()}),
        "");
    EXPECT_TRUE(titleBecomes("first beat")) << errorText();
    EXPECT_NE(errorText().find("notes.txt"), std::string::npos) << errorText();
    call("Next");
    EXPECT_TRUE(titleBecomes("second beat"));
    call("Next");
    EXPECT_TRUE(titleBecomes("first beat")) << "the built-in songs are gone";

    ASSERT_EQ(dropFiles("Vantrel", {(temp.path / "more").string()}), "");
    EXPECT_TRUE(titleBecomes("third beat")) << errorText();
    EXPECT_EQ(metadata().trackId, "/org/vantrel/track/2");
    call("Next");
    EXPECT_TRUE(titleBecomes("first beat")) << "added at the end";
    call("Stop");
    EXPECT_EQ(ended(10), 0);
}

} // namespace
