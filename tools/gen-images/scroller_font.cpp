// The scroller font: bold stroke letters like chrome-lit tubes, a warm gradient from top to
// bottom and a dark outline, on a transparent ground.
//
// The scroller stretches each 40 x 40 cell to a quad about 2.4 times as tall as wide (as the
// player's screen finally shows it), so the letters are drawn in that stretched space and
// sampled back into the square cell: they look evenly weighted once on the screen.
#include <cmath>

#include "tools/gen-images/canvas.h"
#include "tools/gen-images/images.h"
#include "tools/gen-images/strokes.h"

namespace {

constexpr int cellSize = 40;
constexpr double stretch = 2.4;        // shown height over shown width of a cell
constexpr double unit = 5.85;          // glyph unit in shown pixels
constexpr double penRadius = 0.75;     // glyph units
constexpr double outline = 2.8 / unit; // glyph units
constexpr double left = (cellSize - 4 * unit) / 2, baseline = cellSize * stretch / 2 + 4 * unit;
// Letters keep a pixel clear at each side of their cell, so that filtering at a quad's edge never
// picks up the neighbouring glyph.
static_assert(4 * unit + 2 * (penRadius + outline) * unit <= cellSize - 2);

struct Rgb {
    float r, g, b;
};

Rgb gradient(double y) {
    // y in glyph units, 0 at the baseline and 8 at cap height.
    static const Rgb stops[4] = {
        {0.85f, 0.10f, 0.38f}, {1.0f, 0.42f, 0.10f}, {1.0f, 0.78f, 0.16f}, {1.0f, 0.98f, 0.64f}};
    double t = std::fmax(0.0, std::fmin(2.999, y / 8 * 3));
    int i = int(t);
    float f = float(t - i);
    return {stops[i].r + (stops[i + 1].r - stops[i].r) * f,
            stops[i].g + (stops[i + 1].g - stops[i].g) * f,
            stops[i].b + (stops[i + 1].b - stops[i].b) * f};
}

Colour shadeGlyph(const Glyph& glyph, double gx, double gy) {
    Nearest n = nearest(glyph, {gx, gy});
    double d = n.distance - penRadius;
    if (d >= outline) return {};
    if (d >= 0) return solid(0.06f, 0.02f, 0.16f);
    // A tube of radius penRadius: its surface normal tilts towards the edge.
    double t = n.distance / penRadius, nz = std::sqrt(1 - t * t);
    double nx = n.direction.x * t, ny = n.direction.y * t;
    const double lx = -0.45, ly = 0.65, lz = 0.62; // light from the upper left, towards the viewer
    double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    double diffuse = std::fmax(0.0, (nx * lx + ny * ly + nz * lz) / ll);
    double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1,
           hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    double highlight = std::pow(std::fmax(0.0, (nx * hx + ny * hy + nz * hz) / hl), 24);
    Rgb base = gradient(gy);
    float light = float(0.38 + 0.75 * diffuse), shine = float(0.85 * highlight);
    return solid(std::fmin(1.0f, base.r * light + shine), std::fmin(1.0f, base.g * light + shine),
                 std::fmin(1.0f, base.b * light + shine));
}

} // namespace

PngImage scrollerFont() {
    Canvas canvas(fontColumns * cellSize, fontRows * cellSize);
    for (int cell = 0; cell < scrollerGlyphCells; ++cell) {
        const Glyph& glyph = strokeGlyph(fontCells[cell]);
        int x0 = cell % fontColumns * cellSize, y0 = cell / fontColumns * cellSize;
        paint(canvas, x0, y0, cellSize, cellSize, 4, 10, [&](double x, double y) {
            double gx = (x - x0 - left) / unit, gy = (baseline - (y - y0) * stretch) / unit;
            return shadeGlyph(glyph, gx, gy);
        });
    }
    return toRgba(canvas);
}
