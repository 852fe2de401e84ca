// The playlist of the user's own modules: made from files and folders with the real module
// player's checks, titles, the song list's window, and the accents found from the patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "music/accent_finder.h"
#include "music/module_file.h"
#include "music/music.h"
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
// not be read. The cases run as nobody when the tests run as root, whom no permission stops. On
// Windows the permission rows are left out: the tests run under wine, which keeps no access
// lists, and its root user passes any Unix permission.
TEST(Playlist, FoldersInNaturalOrderWithoutDotFilesAndTheirPermissionsSaid) {
    TempFolder temp("folders");
    const fs::path& t = temp.path;
    for (const char* name :
         {"track10.xm", "Track2.xm", "track1.xm", "b.xm", "A.xm", ".hidden.xm", ".cache/c.xm",
          "sub/z.xm", "sub/closed/y.xm", "closed/x.xm", "nested/deeper/w.xm"})
        writeModule(t / name, beatXm(""));
#ifndef _WIN32
    fs::permissions(t / "closed", fs::perms::none);
    fs::permissions(t / "sub" / "closed", fs::perms::none);
#endif
    const std::string root = t.string() + "/";
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // under the folder
        bool recursive;
        std::vector<std::string> playlist; // under the folder
        std::vector<std::string> problems; // each a line's end, after the folder
        bool permissions = false;          // a folder of the case may not be read
    };
    const Case cases[] = {
        {"natural order, case folded, dot files left out",
         {""},
         false,
         {"A.xm", "b.xm", "track1.xm", "Track2.xm", "track10.xm"},
         {}},
        {"a folder that may not be read",
         {"closed"},
         false,
         {},
         {"closed: permission denied"},
         true},
        {"a file in a folder that may not be entered",
         {"closed/x.xm"},
         false,
         {},
         {"closed/x.xm: permission denied"},
         true},
        {"recursive: a folder below that may not be read is said, the rest taken",
         {"sub"},
         true,
         {"sub/z.xm"},
         {"sub/closed: permission denied"},
         true},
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
    // 0 when the case gives its playlist and lines, 1 or 2 when not (and which on standard error).
    auto check = [&](const Case& c) {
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
            return 1;
        }
        if (said != c.problems) {
            for (const std::string& p : said)
                std::fprintf(stderr, "said: %s\n", p.c_str());
            return 2;
        }
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef _WIN32
        if (!c.permissions) {
            EXPECT_EQ(check(c), 0) << "1: the playlist, 2: the lines said";
        }
#else
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            _exit(check(c));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the playlist, 2: the lines said, 3: no nobody";
#endif
    }
#ifndef _WIN32
    fs::permissions(t / "closed", fs::perms::owner_all);
    fs::permissions(t / "sub" / "closed", fs::perms::owner_all);
#endif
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
        const char* listed; // as --list prints it, the case kept
        const char* shown;  // as the song list shows it, in the fonts' lower case
    } cases[] = {
        {"Acid Test!", "/music/x.xm", "Acid Test!", "acid test!"},
        {"", "/music/My_Song.final.xm", "My Song.final", "my song.final"}, // '_' has no glyph
        {"   ", "dir/Tune.mod", "Tune", "tune"},
        {"\xc3\x9c"
         "ber {Mix}",
         "u.it", "Uber  Mix", "uber  mix"}, // ASCII without a glyph becomes a space
        // Accented letters as their base letters, in UTF-8 and in the 8-bit code pages; other
        // characters one mark each.
        {"Ünïcödé ñame", "x.xm", "Unicode name", "unicode name"},
        {"", "/music/Ünïcödé ñame.xm", "Unicode name", "unicode name"},
        {"Żółw Łódź ĲSSEL Ŋ Ÿ", "x.xm", "Zolw Lodz ISSEL N Y", "zolw lodz issel n y"},
        {"ÀÉÎÕÜÝÞß àéîõüýþÿ", "x.xm", "AEIOUYTs aeiouyty", "aeiouyts aeiouyty"},
        {"caf\xe9 Cr\xc8"
         "me",
         "x.it", "cafe CrEme", "cafe creme"}, // Latin-1
        {"\x80\x82"
         "l\x84ve \xa4\xa5\x8e\x9a",
         "x.s3m", "Celave nNAU", "celave nnau"},     // code page 437
        {"日本 tune", "x.xm", "?? tune", "?? tune"}, // one mark a character
        {"♫", "/music/♫.xm", "?", "?"},
        {"A title far longer than one row holds", "l.xm", "A title far longer than",
         "a title far longer than"},
    };
    for (const auto& c : cases) {
        const std::string listed = listedTitle(c.moduleTitle, c.path);
        EXPECT_EQ(listed, c.listed) << c.moduleTitle << " " << c.path;
        EXPECT_EQ(shownTitle(listed), c.shown) << c.moduleTitle << " " << c.path;
    }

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
    EXPECT_EQ(playlistLine(0, entries[0]).substr(0, 11), "0\tBeat Box\t");
    EXPECT_EQ(playlistLine(1, entries[1]).substr(0, 11), "1\tNo Title\t");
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

// An Impulse Tracker module's song message as its header states it: with a length of 0 the
// decoder keeps an unterminated message, which is read as none.
TEST(Playlist, SongMessageIsReadNoFurtherThanTheHeaderSays) {
    const struct {
        const char* text;
        uint16_t statedLength;
        const char* want;
    } cases[] = {
        {"hello\r", 6, "hello"},
        {"hello\r", 0, ""},
    };
    for (const auto& c : cases) {
        Bytes module = beatIt("message");
        const auto offset = uint32_t(module.size());
        module.insert(module.end(), c.text, c.text + std::strlen(c.text));
        module[0x2E] |= 1; // the header's "has a message" flag
        module[0x36] = uint8_t(c.statedLength);
        module[0x37] = uint8_t(c.statedLength >> 8);
        for (int i = 0; i < 4; ++i)
            module[0x38 + i] = uint8_t(offset >> (8 * i));
        EXPECT_EQ(describe(module).message, c.want) << "stated length " << c.statedLength;
    }
}

// One instrument's strikes in a stretch, at the given rows of its pattern, cycling over `notes`
// notes a fifth apart from `lowest` (three or fewer in the whole module make a drum).
struct Part {
    uint8_t instrument;
    std::vector<int> rows;
    int notes = 1;
    int lowest = 36;
};
struct StretchPlan {
    uint16_t rows;
    std::vector<Part> parts;
};

std::vector<int> rowsFrom(int first, int step, int end) {
    std::vector<int> rows;
    for (int row = first; row < end; row += step)
        rows.push_back(row);
    return rows;
}

// A module's description as the player gives it, one pattern per order position.
ModuleDescription describe(const std::vector<StretchPlan>& plan, double rowSeconds) {
    ModuleDescription d{};
    d.rowSeconds = rowSeconds;
    uint32_t walkRow = 0;
    for (size_t p = 0; p < plan.size(); ++p) {
        d.orderRows.push_back(plan[p].rows);
        for (const Part& part : plan[p].parts)
            for (size_t k = 0; k < part.rows.size(); ++k)
                d.strikes.push_back({uint32_t(p), walkRow + uint32_t(part.rows[k]),
                                     uint16_t(part.rows[k]), 0, part.instrument,
                                     uint8_t(part.lowest + 7 * int(k % size_t(part.notes)))});
        walkRow += plan[p].rows;
    }
    std::stable_sort(
        d.strikes.begin(), d.strikes.end(),
        [](const ModuleStrike& a, const ModuleStrike& b) { return a.walkRow < b.walkRow; });
    return d;
}

// Each row a small module whose choice one rule of the finder decides. At 0.12 s a row an
// instrument keeps the beat while it never rests 34 rows or more.
TEST(Accents, EachRuleChoosesInItsOwnCase) {
    using Choices = std::vector<std::pair<int, int>>;
    const Part kick{2, rowsFrom(0, 8, 64)}, snare{3, rowsFrom(4, 8, 64)};
    const Part melody{1, rowsFrom(0, 1, 64), 12};
    const struct {
        const char* name;
        ModuleDescription module;
        Choices want; // accent A and B instruments per order position
        bool onTheBeat;
        bool endMarkers; // the format's order list may end in positions without rows
    } cases[] = {
        // A: the drum on the down beats, B: the one on the back beats, in each format's patterns.
        {"beat xm", describe(beatXm("beat")), {{2, 3}}, true, false},
        {"beat s3m", describe(beatS3m("beat")), {{2, 3}}, true, true},
        {"beat it", describe(beatIt("beat")), {{2, 3}}, true, true},
        // A hi-hat on every row strikes every down beat too, but a smaller share of its strikes.
        {"hi-hat",
         describe({{64, {{4, rowsFrom(0, 1, 64)}, kick, snare}}}, 0.12),
         {{2, 3}},
         true,
         false},
        // Two drums on the same beats: the low register's takes A.
        {"low first",
         describe({{64, {{2, rowsFrom(0, 8, 64), 1, 60}, {3, rowsFrom(0, 8, 64)}}}}, 0.12),
         {{3, 2}},
         true,
         false},
        {"low first, the other number",
         describe({{64, {{2, rowsFrom(0, 8, 64)}, {3, rowsFrom(0, 8, 64), 1, 60}}}}, 0.12),
         {{2, 3}},
         true,
         false},
        // Three notes on one instrument are a kit and a drum; four are not, and the drum on the
        // down beats wins though it strikes them less often.
        {"kit of three",
         describe({{64, {{2, rowsFrom(0, 8, 64), 3}, {3, rowsFrom(0, 16, 64)}}}}, 0.12),
         {{2, 3}},
         true,
         false},
        {"four notes",
         describe({{64, {{2, rowsFrom(0, 8, 64), 4}, {3, rowsFrom(0, 16, 64)}}}}, 0.12),
         {{3, 2}},
         true,
         false},
        // The beat's gap is 4 s at the module's own tempo: 40 rows keep it at 0.09 s a row, not
        // at 0.12 s, where the melody struck on every row takes A.
        {"fast gap",
         describe({{80, {{2, rowsFrom(0, 40, 80)}, melody}}}, 0.09),
         {{2, 1}},
         true,
         false},
        {"slow gap",
         describe({{80, {{2, rowsFrom(0, 40, 80)}, melody}}}, 0.12),
         {{1, 2}},
         false,
         false},
        // Rests count from the stretch's start and to its end.
        {"late kick", describe({{64, {{2, {40, 48, 56}}, melody}}}, 0.12), {{1, 2}}, false, false},
        {"kick stops", describe({{64, {{2, {0, 8, 16}}, melody}}}, 0.12), {{1, 2}}, false, false},
        // Without a beat, the previous stretch's A keeps it where it plays regularly, off the
        // down beats; B stays with the previous snare, which strikes here off the back beats.
        {"carried over",
         describe({{64, {kick, snare, melody}},
                   {64, {{2, rowsFrom(2, 8, 64)}, {3, rowsFrom(6, 8, 64)}, melody}}},
                  0.12),
         {{2, 3}, {2, 3}},
         true,
         false},
        // Without drums, the most regular instrument takes A and the next one B.
        {"melody", describe(melodyXm("tune")), {{1, 2}}, false, false},
        // A drum on the down beats that rests long still beats a melody that rests long too.
        {"sparse drum",
         describe({{128, {{2, {0, 64}}, {1, {10, 60, 110}, 12}}}}, 0.12),
         {{2, 1}},
         true,
         false},
        // Nothing keeps the beat and no drum is on a down beat: the most regular all the same.
        {"nothing regular",
         describe({{128, {{1, {2, 62}}, {2, {2, 42, 82}}}}}, 0.12),
         {{2, 1}},
         false,
         false},
        // B: a back-beat drum that keeps the beat comes before one that marks the back beats
        // better but stops.
        {"regular snare",
         describe({{64, {kick, {3, {4, 12}}, {4, {4, 5, 6, 20, 21, 22, 36, 37, 38, 52, 53, 54}}}}},
                  0.12),
         {{2, 4}},
         true,
         false},
        // B: a back-beat drum that rests long comes before a regular melody.
        {"sparse snare",
         describe({{128, {{2, rowsFrom(0, 8, 128)}, {3, {4, 100}}, melody}}}, 0.12),
         {{2, 3}},
         true,
         false},
        // A stretch without strikes carries the choice over; stretches before the first strike
        // take the first choice.
        {"silent after",
         describe({{64, {kick, snare}}, {64, {}}}, 0.12),
         {{2, 3}, {2, 3}},
         true,
         false},
        {"silent before",
         describe({{64, {}}, {64, {kick, snare}}}, 0.12),
         {{2, 3}, {2, 3}},
         true,
         false},
        // The drums change instrument halfway: the second half has its own.
        {"changing", describe(changingDrumsXm("changing")), {{2, 3}, {4, 5}}, true, false},
        // No drums in the first three patterns: the pad alone marks them, as A and as B, until the
        // kick and snare come in.
        {"late", describe(lateDrumsXm("late")), {{1, 1}, {1, 1}, {1, 1}, {2, 3}}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FoundAccents found = findAccents(c.module);
        if (c.endMarkers)
            ASSERT_GE(found.stretches.size(), c.want.size());
        else
            ASSERT_EQ(found.stretches.size(), c.want.size());
        Choices got;
        for (size_t p = 0; p < c.want.size(); ++p)
            got.push_back({found.stretches[p].instrumentA, found.stretches[p].instrumentB});
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(found.onTheBeat, c.onTheBeat);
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

// A module that went missing after the playlist was made is reported (its name's control bytes
// escaped) and left out when it is switched to, and the next one in the same direction plays
// instead.
TEST(Playlist, AModuleFailingAtTheSwitchIsSkipped) {
    TempFolder temp("switch");
    const fs::path a = temp.path / "a.xm", c = temp.path / "c.xm";
#ifdef _WIN32
    // Windows' names hold no control bytes.
    const fs::path b = temp.path / "b.xm";
    const std::string bSaid = b.string();
#else
    const fs::path b = temp.path / "b\n\x1b[2J.xm";
    const std::string bSaid = temp.path.string() + "/b\\x0a\\x1b[2J.xm";
#endif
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
    testing::internal::CaptureStderr();
    ASSERT_TRUE(stepSong(+1)); // b is gone: c plays, now entry 1 of 2
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vantrel: " + bSaid + ": no such file or folder; left out\n");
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

// Shuffled, every row plays once a pass, a new order each pass, never one song twice in a row;
// the keys follow the same order. Songs that end by themselves go on as the repeat mode says.
TEST(Playlist, ShuffleAndRepeatModes) {
    TempFolder temp("order");
    std::vector<std::string> paths;
    for (char name = 'a'; name <= 'f'; ++name) {
        paths.push_back((temp.path / (std::string(1, name) + ".xm")).string());
        writeModule(paths.back(), beatXm(std::string(1, name)));
    }
    std::vector<std::string> problems;
    const std::vector<PlaylistEntry> entries = buildPlaylist(paths, false, problems);
    const int count = int(entries.size());
    ASSERT_EQ(count, 6);
    ASSERT_NE(modInitOffline(44100), 0);

    for (bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "Right" : "the songs' ends");
        resetState();
        useOwnPlaylist(entries, false);
        setPlayOrder(true, RepeatMode::all, 7);
        ASSERT_TRUE(playFirstSong());
        std::vector<std::vector<int>> passes(4);
        for (std::vector<int>& pass : passes)
            for (int i = 0; i < count; ++i) {
                if (&pass != &passes[0] || i > 0) {
                    bool ended = false;
                    ASSERT_TRUE(keys ? stepSong(+1) : advanceSong(ended));
                    EXPECT_FALSE(ended);
                }
                pass.push_back(state.music.currentSong);
            }
        for (size_t p = 0; p < passes.size(); ++p) {
            std::vector<int> sorted = passes[p];
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "pass " << p;
            if (p > 0) {
                EXPECT_NE(passes[p].front(), passes[p - 1].back()) << "pass " << p;
            }
        }
        EXPECT_EQ(passes[0], passRows(count, true, 7, 0, -1)) << "--list prints another order";
        EXPECT_NE(passes[0], passes[1]);
        EXPECT_NE(passes[0], (std::vector<int>{0, 1, 2, 3, 4, 5})) << "not shuffled";
    }

    // In order: none stops after the last row, one plays the row again, all wraps.
    const struct {
        RepeatMode repeat;
        bool ended;
        int next; // the row after the last; -1 none
    } modes[] = {
        {RepeatMode::none, true, -1}, {RepeatMode::one, false, 5}, {RepeatMode::all, false, 0}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(int(mode.repeat));
        resetState();
        useOwnPlaylist(entries, false);
        setPlayOrder(false, mode.repeat, 0);
        ASSERT_TRUE(playFirstSong());
        bool ended = false;
        for (int row = 1; row < count; ++row) {
            ASSERT_TRUE(mode.repeat == RepeatMode::one ? stepSong(+1) : advanceSong(ended));
            EXPECT_EQ(int(state.music.currentSong), row);
        }
        EXPECT_EQ(advanceSong(ended), mode.next >= 0);
        EXPECT_EQ(ended, mode.ended);
        if (mode.next >= 0) {
            EXPECT_EQ(int(state.music.currentSong), mode.next);
            EXPECT_NE(modMusicIsActive(), 0);
        }
    }
    modFree();
}

// Songs added while the show runs (dropped onto its window): in place of the built-in ten, or
// after the user's own, in order or shuffled; the first added plays at once, the ones after it
// follow, and a shuffled pass still plays every row once.
TEST(Playlist, AddedSongsPlayFromTheFirstAdded) {
    TempFolder temp("added");
    auto entriesOf = [&](const std::string& names) {
        std::vector<std::string> paths;
        for (char name : names) {
            paths.push_back((temp.path / (std::string(1, name) + ".xm")).string());
            writeModule(paths.back(), beatXm(std::string(1, name)));
        }
        std::vector<std::string> problems;
        return buildPlaylist(paths, false, problems);
    };
    const std::vector<PlaylistEntry> own = entriesOf("abcd"), added = entriesOf("xy");
    ASSERT_NE(modInitOffline(44100), 0);
    struct Case {
        const char* name;
        bool builtIn; // the built-in songs play before
        bool shuffle;
        std::vector<std::string> next; // the titles from the first added on
    };
    const Case cases[] = {
        {"onto the built-in songs", true, false, {"x", "y", "x"}},
        {"after the own ones", false, false, {"x", "y", "a"}},
        {"after the own ones, shuffled", false, true, {"x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetState();
        setPlayOrder(c.shuffle, RepeatMode::all, 3);
        if (!c.builtIn) useOwnPlaylist(own, false);
        ASSERT_TRUE(playFirstSong());
        if (!c.builtIn) { // somewhere in the list
            ASSERT_TRUE(stepSong(+1));
        }
        ASSERT_TRUE(playAddedSongs(added));
        EXPECT_TRUE(ownPlaylist());
        EXPECT_EQ(playlistLength(), c.builtIn ? 2 : 6);
        for (size_t i = 0; i < c.next.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(stepSong(+1));
            }
            EXPECT_STREQ(state.music.currentTitle, c.next[i].c_str()) << "step " << i;
        }
        if (c.shuffle) {
            std::vector<int> pass;
            for (int i = 0; i < playlistLength(); ++i) {
                ASSERT_TRUE(stepSong(+1));
                pass.push_back(state.music.currentSong);
            }
            std::sort(pass.begin(), pass.end());
            EXPECT_EQ(pass, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the next pass";
        }
    }
    modFree();
}

// A module of two subsongs lists each as a row of its own, the file's first row its first
// subsong, and each row plays its own notes alone, looping within it.
TEST(Playlist, EachSubsongIsARowOfItsOwn) {
    TempFolder temp("subsongs");
    const fs::path file = temp.path / "two.xm";
    writeModule(file, twoSubsongsXm("Two Songs"));
    std::vector<std::string> problems;
    const std::vector<PlaylistEntry> entries = buildPlaylist({file.string()}, false, problems);
    ASSERT_EQ(entries.size(), 2u);
    const struct {
        const char* title;
        const char* listed;
        int note; // the note its pattern strikes
    } rows[] = {{"two songs", "Two Songs", 48}, {"two songs (1)", "Two Songs (1)", 53}};
    for (uint32_t row = 0; row < 2; ++row) {
        EXPECT_EQ(entries[row].title, rows[row].title);
        EXPECT_EQ(entries[row].listedTitle, rows[row].listed);
        EXPECT_EQ(entries[row].subsong, row);
        EXPECT_EQ(entries[row].lengthMs, 3840u);
    }

    ASSERT_NE(modInitOffline(44100), 0);
    resetState();
    useOwnPlaylist(entries, true);
    setPlayOrder(false, RepeatMode::all, 0);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(row == 0 ? playFirstSong() : stepSong(+1));
        for (float& t : state.music.noteHitTime)
            t = -1.0f;
        const float start = state.clock.sceneTime;
        std::vector<int16_t> second(44100 * 2);
        // Past the end of the first pass, into the second.
        for (int s = 0; s < 5; ++s) {
            modRenderOffline(second.data(), 44100);
            state.clock.sceneTime = state.clock.sceneTime + 1.0f;
            recordHeardHits(state.clock.sceneTime);
        }
        EXPECT_GE(state.music.noteHitTime[rows[row].note], start + 3.84f);
        EXPECT_EQ(state.music.noteHitTime[rows[1 - row].note], -1.0f)
            << "the other subsong's note was heard";
        EXPECT_NEAR(songLength(), 3.84f, 0.01f);
        // The test modules' instruments are all named "instrument".
        EXPECT_EQ(state.music.scrollText.rfind(
                      "Now playing: " + std::string(rows[row].listed) + " ... instrument   ", 0),
                  0u)
            << state.music.scrollText;
    }
    modFree();
}

} // namespace
