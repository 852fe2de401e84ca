// The display font: small LCD letters on a 5 x 7 dot grid, pale and backed by a dark shadow so
// that they stay legible over the busy picture on the player's screen and over the playlist.
//
// The image is 95 x 69 pixels, so its 8 x 7 cells are 11.875 x 9.857 pixels: every glyph sits
// inside the whole pixels of its cell, leaving the shared pixels between cells empty, so that
// filtering never pulls in a neighbour.
#include "tools/gen-images/images.h"

namespace {

constexpr int imageWidth = 95, imageHeight = 69;

// Every dot is 2 pixels wide and 1 high: firm stems that survive the player's screen showing
// the display texture at about half size, and letters that fill most of the cell, so that the
// playlist's and the display line's fixed advance still reads as words.
constexpr int dotWidth[5] = {2, 2, 2, 2, 2};
constexpr int glyphWidth = dotWidth[0] + dotWidth[1] + dotWidth[2] + dotWidth[3] + dotWidth[4];
constexpr int glyphHeight = 7;
static_assert(glyphWidth <= 11, "a glyph fits the 11 whole pixel columns of a cell");

enum : uint8_t { clear = 0, shadow = 1, lower = 2, upper = 3 };

// One glyph per cell, in the order of fontCells: 7 rows of 5 dots.
const char* const dots[56][7] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}, // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}, // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}, // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}, // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // H
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}, // I
    {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}, // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}, // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}, // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}, // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}, // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}, // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}, // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."}, // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // U
    {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", ".#.#.", "..#.."}, // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}, // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}, // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}, // Z
    {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}, // !
    {".#.#.", ".#.#.", ".#.#.", ".....", ".....", ".....", "....."}, // "
    {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}, // #
    {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}, // $
    {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}, // '
    {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}, // (
    {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}, // )
    {".....", ".....", ".....", ".....", ".....", "..#..", "..#.."}, // .
    {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}, // +
    {".....", ".....", ".....", ".....", "..#..", "..#..", ".#..."}, // ,
    {".....", ".....", ".....", ".###.", ".....", ".....", "....."}, // -
    {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}, // /
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}, // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}, // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}, // 2
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}, // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}, // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}, // 5
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}, // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}, // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}, // 8
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}, // 9
    {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}, // :
    {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}, // >
    {".....", ".....", "#####", ".....", "#####", ".....", "....."}, // =
    {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}, // <
    {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}, // ?
    {".....", "..#..", "..#..", ".....", "..#..", "..#..", ".#..."}, // ;
    {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}, // @
    {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}, // %
};

} // namespace

PngImage displayFont() {
    std::vector<uint8_t> index(size_t(imageWidth) * imageHeight, clear);
    auto set = [&](int x, int y, uint8_t value) {
        uint8_t& p = index[size_t(y) * imageWidth + x];
        if (value > p) p = value;
    };
    for (int cell = 0; cell < fontColumns * fontRows; ++cell) {
        int column = cell % fontColumns, row = cell / fontColumns;
        // The glyph and its shadow start at the cell's first whole pixel and leave its last whole
        // row and column clear. Filtering at a quad's edges reads one texel beyond the cell, and
        // wraps round the image's edges: the first row's top edge reads the image's last row,
        // the first column's left edge its last column.
        int x0 = (column * imageWidth + fontColumns - 1) / fontColumns;
        int y0 = (row * imageHeight + fontRows - 1) / fontRows;
        for (int r = 0; r < glyphHeight; ++r) {
            int x = x0;
            for (int c = 0; c < 5; ++c) {
                bool lit = dots[cell][r][c] == '#';
                for (int k = 0; k < dotWidth[c]; ++k, ++x) {
                    if (!lit) continue;
                    set(x, y0 + r, r < 4 ? upper : lower);
                    if (x + 1 < x0 + glyphWidth) set(x + 1, y0 + r + 1, shadow);
                }
            }
        }
    }
    PngImage image;
    image.width = imageWidth;
    image.height = imageHeight;
    image.colour = PngColour::Palette2;
    image.palette = {0x00000000, 0xC0000010, 0xFFA8D8F0, 0xFFF2FBFF};
    size_t stride = (imageWidth + 3) / 4;
    image.pixels.assign(stride * imageHeight, 0);
    for (int y = 0; y < imageHeight; ++y)
        for (int x = 0; x < imageWidth; ++x)
            image.pixels[y * stride + x / 4] |=
                uint8_t(index[size_t(y) * imageWidth + x] << (6 - 2 * (x % 4)));
    return image;
}
