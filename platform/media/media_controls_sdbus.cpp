// The media controls as an MPRIS player on the session bus, through sd-bus: the root interface
// (org.mpris.MediaPlayer2) and the player's (org.mpris.MediaPlayer2.Player) at
// /org/mpris/MediaPlayer2. The bus is read and written without waiting, once a frame, on the
// main thread; the properties are answered from the status of the latest serve, and the
// methods become requests for the caller.
#include "platform/media/media_controls.h"

#include <systemd/sd-bus.h>

#include <string>

namespace {

constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

struct MediaControls {
    sd_bus* bus;
    sd_bus_slot* rootSlot;
    sd_bus_slot* playerSlot;
    std::string identity, desktopEntry;
    MediaStatus status;                  // answers the desktop's questions
    MediaStatus announced;               // as the desktop was last told
    std::vector<MediaRequest>* requests; // while serving: where the methods' requests go
} controls;

// The track's id, an object path of the program's own.
std::string trackPath(int track) {
    return "/org/vantrel/track/" + std::to_string(track);
}

const char* playbackStatus(const MediaStatus& s) {
    return s.stopped ? "Stopped" : s.paused ? "Paused" : "Playing";
}

void request(MediaRequestKind kind, int64_t microseconds = 0, int track = 0, double volume = 0) {
    if (controls.requests) controls.requests->push_back({kind, microseconds, track, volume});
}

// ---- methods ------------------------------------------------------------------------------

// A method without arguments that becomes the request `kind`.
template <MediaRequestKind kind> int plainMethod(sd_bus_message* message, void*, sd_bus_error*) {
    request(kind);
    return sd_bus_reply_method_return(message, "");
}

// CanRaise is false: the show does not bring its window forward, and the call does nothing.
int raiseNothing(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "");
}

int seek(sd_bus_message* message, void*, sd_bus_error*) {
    int64_t offset = 0;
    int r = sd_bus_message_read(message, "x", &offset);
    if (r < 0) return r;
    if (controls.status.canSeek) request(MediaRequestKind::seek, offset);
    return sd_bus_reply_method_return(message, "");
}

int setPosition(sd_bus_message* message, void*, sd_bus_error*) {
    const char* track = nullptr;
    int64_t position = 0;
    int r = sd_bus_message_read(message, "ox", &track, &position);
    if (r < 0) return r;
    // A position for a track no longer playing, or outside the song, is passed over.
    if (controls.status.canSeek && trackPath(controls.status.track) == track && position >= 0 &&
        (controls.status.lengthUs == 0 || position <= controls.status.lengthUs))
        request(MediaRequestKind::setPosition, position, controls.status.track);
    return sd_bus_reply_method_return(message, "");
}

int openUri(sd_bus_message*, void*, sd_bus_error* error) {
    return sd_bus_error_set_const(error, SD_BUS_ERROR_NOT_SUPPORTED, "Vantrel opens no URIs");
}

// ---- properties ---------------------------------------------------------------------------

// A property's getter: the value that `value` gives, of the one-letter D-Bus type `type`.
template <char type, auto value>
int answer(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
           sd_bus_error*) {
    const char signature[] = {type, '\0'};
    return sd_bus_message_append(reply, signature, value());
}

int yes() {
    return 1;
}
int no() {
    return 0;
}
double rateOne() {
    return 1.0;
}
const char* identity() {
    return controls.identity.c_str();
}
const char* desktopEntry() {
    return controls.desktopEntry.c_str();
}
const char* currentPlaybackStatus() {
    return playbackStatus(controls.status);
}
int canSeek() {
    return controls.status.canSeek;
}
int64_t position() {
    return controls.status.positionUs;
}
double volume() {
    return controls.status.volume;
}

int noNames(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return sd_bus_message_append(reply, "as", 0);
}

int setVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*,
              sd_bus_error*) {
    double volume = 0;
    int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    request(MediaRequestKind::setVolume, 0, 0, volume);
    return 0;
}

// One "{sv}" entry of the metadata, the variant holding `value` of `type`.
template <typename Value>
int appendEntry(sd_bus_message* reply, const char* key, const char* type, Value value) {
    int r = sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(reply, "s", key);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'v', type);
    if (r >= 0) r = sd_bus_message_append(reply, type, value);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

int getMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
    const MediaStatus& s = controls.status;
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0) r = appendEntry(reply, "mpris:trackid", "o", trackPath(s.track).c_str());
    if (r >= 0) r = appendEntry(reply, "xesam:title", "s", s.title.c_str());
    if (r >= 0 && !s.artist.empty()) {
        // xesam:artist is a list of names.
        r = sd_bus_message_open_container(reply, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(reply, "s", "xesam:artist");
        if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "as");
        if (r >= 0) r = sd_bus_message_append(reply, "as", 1, s.artist.c_str());
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0 && s.lengthUs > 0) r = appendEntry(reply, "mpris:length", "x", s.lengthUs);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

constexpr uint64_t emitsChange = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

const sd_bus_vtable rootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", raiseNothing, 0),
    SD_BUS_METHOD("Quit", "", "", plainMethod<MediaRequestKind::quit>, 0),
    SD_BUS_PROPERTY("CanQuit", "b", (answer<'b', yes>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanRaise", "b", (answer<'b', no>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("HasTrackList", "b", (answer<'b', no>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Identity", "s", (answer<'s', identity>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("DesktopEntry", "s", (answer<'s', desktopEntry>), 0,
                    SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", noNames, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", noNames, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

const sd_bus_vtable playerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", plainMethod<MediaRequestKind::next>, 0),
    SD_BUS_METHOD("Previous", "", "", plainMethod<MediaRequestKind::previous>, 0),
    SD_BUS_METHOD("Pause", "", "", plainMethod<MediaRequestKind::pause>, 0),
    SD_BUS_METHOD("PlayPause", "", "", plainMethod<MediaRequestKind::playPause>, 0),
    SD_BUS_METHOD("Stop", "", "", plainMethod<MediaRequestKind::stop>, 0),
    SD_BUS_METHOD("Play", "", "", plainMethod<MediaRequestKind::play>, 0),
    SD_BUS_METHOD("Seek", "x", "", seek, 0),
    SD_BUS_METHOD("SetPosition", "ox", "", setPosition, 0),
    SD_BUS_METHOD("OpenUri", "s", "", openUri, 0),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", (answer<'s', currentPlaybackStatus>), 0, emitsChange),
    SD_BUS_PROPERTY("Rate", "d", (answer<'d', rateOne>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinimumRate", "d", (answer<'d', rateOne>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MaximumRate", "d", (answer<'d', rateOne>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Metadata", "a{sv}", getMetadata, 0, emitsChange),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", (answer<'d', volume>), setVolume, 0, emitsChange),
    SD_BUS_PROPERTY("Position", "x", (answer<'x', position>), 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", (answer<'b', yes>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanGoPrevious", "b", (answer<'b', yes>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPlay", "b", (answer<'b', yes>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanPause", "b", (answer<'b', yes>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("CanSeek", "b", (answer<'b', canSeek>), 0, emitsChange),
    SD_BUS_PROPERTY("CanControl", "b", (answer<'b', yes>), 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

// Tells the desktop which of the changing properties differ from what it was last told.
void announceChanges() {
    const MediaStatus &now = controls.status, &told = controls.announced;
    std::vector<const char*> names;
    if (playbackStatus(now) != std::string(playbackStatus(told))) names.push_back("PlaybackStatus");
    if (now.track != told.track || now.title != told.title || now.artist != told.artist ||
        now.lengthUs != told.lengthUs)
        names.push_back("Metadata");
    if (now.volume != told.volume) names.push_back("Volume");
    if (now.canSeek != told.canSeek) names.push_back("CanSeek");
    if (names.empty()) return;
    names.push_back(nullptr);
    sd_bus_emit_properties_changed_strv(controls.bus, objectPath, playerInterface,
                                        const_cast<char**>(names.data()));
    controls.announced = now;
}

} // namespace

bool mediaControlsOpen(const char* name, const char* identity, const char* desktopEntry) {
    if (controls.bus) return true;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    // Taking the name is the one call that waits for the bus: a bus that does not answer holds
    // the start for a second at most, not sd-bus's 25.
    sd_bus_set_method_call_timeout(bus, 1000000);
    controls.identity = identity;
    controls.desktopEntry = desktopEntry;
    const std::string busName = std::string("org.mpris.MediaPlayer2.") + name;
    controls.bus = bus;
    if (sd_bus_add_object_vtable(bus, &controls.rootSlot, objectPath, rootInterface, rootTable,
                                 nullptr) < 0 ||
        sd_bus_add_object_vtable(bus, &controls.playerSlot, objectPath, playerInterface,
                                 playerTable, nullptr) < 0 ||
        sd_bus_request_name(bus, busName.c_str(), 0) < 0) {
        mediaControlsClose();
        return false;
    }
    controls.announced = {};
    return true;
}

void mediaControlsServe(const MediaStatus& status, std::vector<MediaRequest>& requests) {
    if (!controls.bus) return;
    controls.status = status;
    announceChanges();
    controls.requests = &requests;
    int r;
    // Every message that has come, none waited for.
    while ((r = sd_bus_process(controls.bus, nullptr)) > 0) {
    }
    controls.requests = nullptr;
    if (r < 0) mediaControlsClose();
}

void mediaControlsSeeked(int64_t positionUs) {
    if (controls.bus)
        sd_bus_emit_signal(controls.bus, objectPath, playerInterface, "Seeked", "x", positionUs);
}

bool mediaControlsActive() {
    return controls.bus != nullptr;
}

void mediaControlsClose() {
    if (!controls.bus) return;
    controls.rootSlot = sd_bus_slot_unref(controls.rootSlot);
    controls.playerSlot = sd_bus_slot_unref(controls.playerSlot);
    controls.bus = sd_bus_flush_close_unref(controls.bus);
}
