// The playlist of the user's own modules: made from files and folders with the real module
// player's checks, titles, the song list's window, and the accents found from the patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "music/accent_finder.h"
#include "music/playlist.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"
#include "tests/music/own_modules.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> pathsOf(const std::vector<PlaylistEntry>& entries) {
    std::vector<std::string> paths;
    for (const PlaylistEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

TEST(Playlist, FilesAndFoldersInTheOrderGivenWithBadEntriesLeftOut) {
    TempFolder temp("playlist");
    const fs::path& t = temp.path;
    writeModule(t / "x.xm", beatXm("First One"));
    writeModule(t / "folder" / "b.xm", beatXm("Beat Box"));
    writeModule(t / "folder" / "a.s3m", beatS3m(""));
    writeModule(t / "folder" / "c.it", beatIt("Impulse"));
    writeModule(t / "folder" / "readme.txt", Bytes(300, 'x')); // no module: passed over
    writeModule(t / "folder" / "sub" / "c.xm", melodyXm("Below"));
    Bytes xm = beatXm("Cut Short");
    writeModule(t / "truncated.xm", Bytes(xm.begin(), xm.begin() + long(xm.size() / 2)));
    Bytes s3m = beatS3m("Pointing Away");
    s3m[0x60 + 2] = 0xFF; // the first sample's header would lie past the end
    s3m[0x60 + 3] = 0xFF;
    writeModule(t / "hostile.s3m", s3m);
    writeModule(t / "notmodule.xm", Bytes(5000, 0x55));
    writeModule(t / "big.xm", beatXm("Huge"));
    fs::resize_file(t / "big.xm", maxModuleBytes + 1);
    fs::create_directories(t / "empty-folder");
    writeModule(t / "text-only" / "notes.txt", Bytes(100, 'n'));

    const std::vector<std::string> bad = {
        (t / "missing.xm").string(),   (t / "truncated.xm").string(), (t / "hostile.s3m").string(),
        (t / "notmodule.xm").string(), (t / "big.xm").string(),       (t / "empty-folder").string(),
        (t / "text-only").string()};
    std::vector<std::string> arguments = {(t / "x.xm").string(), (t / "folder").string()};
    arguments.insert(arguments.end(), bad.begin(), bad.end());

    std::vector<std::string> problems;
    std::vector<PlaylistEntry> entries = buildPlaylist(arguments, false, problems);
    EXPECT_EQ(pathsOf(entries),
              (std::vector<std::string>{(t / "x.xm").string(), (t / "folder" / "a.s3m").string(),
                                        (t / "folder" / "b.xm").string(),
                                        (t / "folder" / "c.it").string()}));
    // One line for each bad entry, naming it, in the order given.
    ASSERT_EQ(problems.size(), bad.size());
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_EQ(problems[i].rfind(bad[i] + ": ", 0), 0u) << problems[i];
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].channels, 4);
    EXPECT_EQ(entries[1].format, "S3M");
    EXPECT_EQ(entries[2].format, "XM");
    EXPECT_EQ(entries[3].format, "IT");
    EXPECT_EQ(entries[3].title, "impulse");
    EXPECT_EQ(entries[2].lengthMs, 32u * 120u);

    problems.clear();
    entries = buildPlaylist({(t / "folder").string()}, true, problems);
    EXPECT_EQ(pathsOf(entries),
              (std::vector<std::string>{
                  (t / "folder" / "a.s3m").string(), (t / "folder" / "b.xm").string(),
                  (t / "folder" / "c.it").string(), (t / "folder" / "sub" / "c.xm").string()}));
    EXPECT_TRUE(problems.empty());
}

// A folder's modules in natural order without its dot files, and a line for each folder that may
// not be read. The cases run as nobody when the tests run as root, whom no permission stops.
TEST(Playlist, FoldersInNaturalOrderWithoutDotFilesAndTheirPermissionsSaid) {
    TempFolder temp("folders");
    const fs::path& t = temp.path;
    for (const char* name :
         {"track10.xm", "Track2.xm", "track1.xm", "b.xm", "A.xm", ".hidden.xm", ".cache/c.xm",
          "sub/z.xm", "sub/closed/y.xm", "closed/x.xm", "nested/deeper/w.xm"})
        writeModule(t / name, beatXm(""));
    fs::permissions(t / "closed", fs::perms::none);
    fs::permissions(t / "sub" / "closed", fs::perms::none);
    const std::string root = t.string() + "/";
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // under the folder
        bool recursive;
        std::vector<std::string> playlist; // under the folder
        std::vector<std::string> problems; // each a line's end, after the folder
    };
    const Case cases[] = {
        {"natural order, case folded, dot files left out",
         {""},
         false,
         {"A.xm", "b.xm", "track1.xm", "Track2.xm", "track10.xm"},
         {}},
        {"a folder that may not be read", {"closed"}, false, {}, {"closed: permission denied"}},
        {"a file in a folder that may not be entered",
         {"closed/x.xm"},
         false,
         {},
         {"closed/x.xm: permission denied"}},
        {"recursive: a folder below that may not be read is said, the rest taken",
         {"sub"},
         true,
         {"sub/z.xm"},
         {"sub/closed: permission denied"}},
        {"a name with a newline and a terminal escape, printed escaped",
         {"bad\n\x1b[31mred.xm"},
         false,
         {},
         {"bad\\x0a\\x1b[31mred.xm: no such file or folder"}},
        {"modules only in folders inside: --recursive suggested",
         {"nested"},
         false,
         {},
         {"nested: a folder whose files are all in folders inside it (--recursive takes those)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            std::vector<std::string> arguments, problems;
            for (const std::string& a : c.arguments)
                arguments.push_back(root + a);
            std::vector<std::string> playlist;
            for (const std::string& path : pathsOf(buildPlaylist(arguments, c.recursive, problems)))
                playlist.push_back(path.substr(root.size()));
            std::vector<std::string> said;
            for (const std::string& line : problems)
                said.push_back(line.substr(root.size()));
            if (playlist != c.playlist) {
                for (const std::string& p : playlist)
                    std::fprintf(stderr, "playlist: %s\n", p.c_str());
                _exit(1);
            }
            if (said != c.problems) {
                for (const std::string& p : said)
                    std::fprintf(stderr, "said: %s\n", p.c_str());
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the playlist, 2: the lines said, 3: no nobody";
    }
    fs::permissions(t / "closed", fs::perms::owner_all);
    fs::permissions(t / "sub" / "closed", fs::perms::owner_all);
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Playlist files add the files and folders they name: relative paths against the playlist's own
// folder, comments, tags and blank lines passed over, Windows line ends and UTF-8's mark too.
TEST(Playlist, M3uPlaylistsAddTheirEntries) {
    TempFolder temp("m3u");
    const fs::path& t = temp.path;
    writeModule(t / "music" / "one.xm", beatXm("One"));
    writeModule(t / "music" / "sub" / "two.xm", beatXm("Two"));
    writeModule(t / "elsewhere" / "three.it", beatIt("Three"));
    writeText(t / "lists" / "mix.m3u", "#EXTM3U\n"
                                       "#EXTINF:12,Someone - One\n"
                                       "../music/one.xm\n"
                                       "\n"
                                       "   \n" +
                                           (t / "elsewhere" / "three.it").string() + "\r\n" +
                                           "../music/missing.xm\n"
                                           "../music/sub\n"
                                           "inner.M3U8\n");
    writeText(t / "lists" / "inner.M3U8", "\xEF\xBB\xBF../music/sub/two.xm\r\n# the end\r\n");
    writeText(t / "lists" / "self.m3u", "self.m3u\n");
    writeText(t / "lists" / "empty.m3u", "#EXTM3U\n");

    std::vector<std::string> problems;
    std::vector<PlaylistEntry> entries = buildPlaylist(
        {(t / "lists" / "mix.m3u").string(), (t / "music" / "one.xm").string()}, false, problems);
    const fs::path lists = t / "lists";
    EXPECT_EQ(pathsOf(entries),
              (std::vector<std::string>{
                  (lists / "../music/one.xm").string(), (t / "elsewhere" / "three.it").string(),
                  (lists / "../music/sub" / "two.xm").string(),
                  (lists / "../music/sub/two.xm").string(), (t / "music" / "one.xm").string()}));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind((lists / "../music/missing.xm").string() + ": ", 0), 0u)
        << problems[0];

    // A playlist naming itself ends with a word, as does one naming nothing playable.
    const struct {
        const char* name;
        const char* problem;
    } bad[] = {{"self.m3u", ": playlists nested too deep"},
               {"empty.m3u", ": a playlist without modules"},
               {"none.m3u", ": no such file or folder"}};
    for (const auto& c : bad) {
        problems.clear();
        entries = buildPlaylist({(lists / c.name).string()}, false, problems);
        EXPECT_TRUE(entries.empty()) << c.name;
        ASSERT_FALSE(problems.empty()) << c.name;
        EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
    }
}

TEST(Playlist, TitlesFromTheModuleElseTheFileName) {
    const struct {
        const char* moduleTitle;
        const char* path;
        const char* shown;
    } cases[] = {
        {"Acid Test!", "/music/x.xm", "acid test!"},
        {"", "/music/My_Song.final.xm", "my song.final"}, // '_' has no glyph
        {"   ", "dir/Tune.mod", "tune"},
        {"\xc3\x9c"
         "ber {Mix}",
         "u.it", "uber  mix"}, // ASCII without a glyph becomes a space
        // Accented letters as their base letters, in UTF-8 and in the 8-bit code pages; other
        // characters one mark each.
        {"Ünïcödé ñame", "x.xm", "unicode name"},
        {"", "/music/Ünïcödé ñame.xm", "unicode name"},
        {"Żółw Łódź", "x.xm", "zolw lodz"},
        {"caf\xe9 cr\xe8"
         "me",
         "x.it", "cafe creme"}, // Latin-1
        {"\x80\x82"
         "l\x84ve \xa4",
         "x.s3m", "celave n"},            // code page 437
        {"日本 tune", "x.xm", "?? tune"}, // one mark a character
        {"♫", "/music/♫.xm", "?"},
        {"A title far longer than one row holds", "l.xm", "a title far longer than"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownTitle(c.moduleTitle, c.path), c.shown) << c.moduleTitle << " " << c.path;

    TempFolder temp("titles");
    writeModule(temp.path / "Header.xm", beatXm("Beat Box"));
    writeModule(temp.path / "No_Title.s3m", beatS3m(""));
    std::vector<std::string> problems;
    std::vector<PlaylistEntry> entries =
        buildPlaylist({(temp.path / "Header.xm").string(), (temp.path / "No_Title.s3m").string()},
                      false, problems);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "beat box");
    EXPECT_EQ(entries[1].title, "no title");
}

TEST(Playlist, WindowScrollsPastRowTenAndWraps) {
    const struct {
        int top, previous, current, count;
        int wantTop, wantFromRow;
    } cases[] = {
        {0, 0, 1, 25, 0, 0},   // inside the window: no scrolling
        {0, 9, 10, 25, 1, 9},  // past row ten: one row on, the bar stays at the bottom
        {1, 10, 11, 25, 2, 9}, //
        {5, 5, 4, 25, 4, 0},   // back above the window's top
        {15, 24, 0, 25, 0, 9}, // wrapping forward: to the top, the bar from the bottom
        {0, 0, 24, 25, 15, 0}, // wrapping back: to the end, the bar from the top
        {0, 3, 0, 4, 0, 3},    // fewer than ten songs: never scrolls
        {0, 0, 3, 4, 0, 0},    //
        {0, -1, 12, 25, 3, 9}, // no previous song (it was left out): the bar starts still
    };
    for (const auto& c : cases) {
        const PlaylistWindow w =
            movePlaylistWindow({c.top, 0, 0}, c.previous, c.current, c.count, 7);
        EXPECT_EQ(w.top, c.wantTop) << c.previous << " -> " << c.current << " of " << c.count;
        EXPECT_EQ(w.fromRow, c.wantFromRow) << c.previous << " -> " << c.current;
        EXPECT_EQ(w.fromLength, 7);
    }
}

ModuleDescription describe(const Bytes& module) {
    ModuleDescription description;
    std::string why;
    EXPECT_EQ(modDescribe(module.data(), module.size(), modLoadAnyFormat, description, why),
              ModuleVerdict::playable)
        << why;
    return description;
}

TEST(Accents, TheBeatInstrumentsOrTheMostRegularWithoutDrums) {
    const FoundAccents beat = findAccents(describe(beatXm("beat")));
    ASSERT_EQ(beat.stretches.size(), 1u);
    EXPECT_EQ(beat.stretches[0].instrumentA, 2u); // the kick on the down beats
    EXPECT_EQ(beat.stretches[0].instrumentB, 3u); // the snare on the back beats
    EXPECT_TRUE(beat.onTheBeat);
    for (const Bytes& module : {beatS3m("beat"), beatIt("beat")}) {
        const FoundAccents found = findAccents(describe(module));
        ASSERT_FALSE(found.stretches.empty()); // the order list's end marker may follow
        EXPECT_EQ(found.stretches[0].instrumentA, 2u);
        EXPECT_EQ(found.stretches[0].instrumentB, 3u);
    }

    const FoundAccents melody = findAccents(describe(melodyXm("tune")));
    ASSERT_EQ(melody.stretches.size(), 1u);
    EXPECT_FALSE(melody.onTheBeat);
    EXPECT_EQ(melody.stretches[0].instrumentA, 1u); // struck on every row
    EXPECT_EQ(melody.stretches[0].instrumentB, 2u); // on every other row
}

// Each stretch of the song gets the beat instruments that play in it.
TEST(Accents, ChosenPerStretchOfTheSong) {
    using Choices = std::vector<std::pair<int, int>>;
    const struct {
        const char* name;
        Bytes module;
        Choices want; // accent A and B instruments per order position
    } cases[] = {
        // The drums change instrument halfway: the second half has its own.
        {"changing", changingDrumsXm("changing"), {{2, 3}, {4, 5}}},
        // No drums in the first three patterns: the pad, struck regularly, marks them until the
        // kick and snare come in.
        {"late", lateDrumsXm("late"), {{1, 1}, {1, 1}, {1, 1}, {2, 3}}},
    };
    for (const auto& c : cases) {
        const FoundAccents found = findAccents(describe(c.module));
        Choices got;
        for (const StretchAccents& s : found.stretches)
            got.push_back({s.instrumentA, s.instrumentB});
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_TRUE(found.onTheBeat) << c.name;
    }
}

TEST(NoteBars, WindowMovesToWhereTheNotesLie) {
    const struct {
        int lowest, highest, shift;
    } cases[] = {// the smallest move that holds them all
                 {30, 89, 0},    {40, 60, 0},   {90, 100, 11},
                 {100, 119, 30}, {10, 20, -20}, {0, 5, -30}};
    for (const auto& c : cases) {
        std::vector<ModuleStrike> strikes;
        for (int note = c.lowest; note <= c.highest; ++note)
            strikes.push_back({0, 0, 0, 0, 1, uint8_t(note)});
        EXPECT_EQ(findNoteBarShift(strikes), c.shift) << c.lowest << ".." << c.highest;
    }
}

} // namespace

namespace {

// A module that went missing after the playlist was made is reported and left out when it is
// switched to, and the next one in the same direction plays instead.
TEST(Playlist, AModuleFailingAtTheSwitchIsSkipped) {
    TempFolder temp("switch");
    const fs::path a = temp.path / "a.xm", b = temp.path / "b.xm", c = temp.path / "c.xm";
    for (const fs::path& p : {a, b, c})
        writeModule(p, beatXm(p.stem().string()));
    std::vector<std::string> problems;
    std::vector<PlaylistEntry> entries =
        buildPlaylist({a.string(), b.string(), c.string()}, false, problems);
    ASSERT_EQ(entries.size(), 3u);
    fs::remove(b);

    ASSERT_NE(modInitOffline(44100), 0);
    useOwnPlaylist(entries, false);
    ASSERT_TRUE(playFirstSong());
    EXPECT_STREQ(state.music.currentTitle, "a");
    EXPECT_EQ(state.music.foundAccentA[0], 2u);
    ASSERT_TRUE(stepSong(+1)); // b is gone: c plays, now entry 1 of 2
    EXPECT_EQ(int(state.music.currentSong), 1);
    EXPECT_EQ(playlistLength(), 2);
    EXPECT_STREQ(state.music.currentTitle, "c");
    EXPECT_NE(modMusicIsActive(), 0);
    ASSERT_TRUE(stepSong(+1)); // wraps to a
    EXPECT_STREQ(state.music.currentTitle, "a");

    fs::remove(a);
    fs::remove(c);
    EXPECT_FALSE(stepSong(-1)); // nothing left
    EXPECT_EQ(playlistLength(), 0);
    modFree();
}

} // namespace
