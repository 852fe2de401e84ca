// The four button icons: a light grey symbol on a dark round pad with a faint rim, 58 x 58 grey,
// stored upside down because the buttons' texture v grows upwards.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "tools/gen-images/canvas.h"
#include "tools/gen-images/images.h"
#include "tools/gen-images/strokes.h"

namespace {

constexpr int size = 58;
constexpr double centre = size / 2.0;
constexpr float symbolGrey = 0.86f;

using Polygon = std::vector<Vec2>;

// Inside a convex polygon given in either winding.
bool inside(const Polygon& poly, double x, double y) {
    int positive = 0, negative = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        double c = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        (c >= 0 ? positive : negative)++;
    }
    return positive == 0 || negative == 0;
}

Polygon bar(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Rightward triangle with its tip at x = tip; leftward when tip < back.
Polygon arrow(double back, double tip, double halfHeight) {
    return {{back, centre - halfHeight}, {tip, centre}, {back, centre + halfHeight}};
}

// The pad, lit from above: darker towards the edge, a rim ring just inside it that catches the
// light at the top and fades towards the bottom.
float pad(double x, double y) {
    double r = std::hypot(x - centre, y - centre);
    double base = 0.22 - 0.1 * (r / centre) + 0.05 * (centre - y) / centre;
    double rim = std::exp(-std::pow((r - 26.2) / 1.1, 2)) * (0.16 + 0.1 * (centre - y) / centre);
    return float(base + rim);
}

PngImage icon(const std::vector<Polygon>& shapes, const Glyph* const* word = nullptr,
              int letters = 0) {
    Canvas canvas(size, size);
    paint(canvas, 0, 0, size, size, 6, 6, [&](double x, double y) {
        bool symbol = false;
        for (const Polygon& p : shapes)
            symbol = symbol || inside(p, x, y);
        // A word in stroke letters: unit 1.15 px, advance 8.4 px, centred.
        const double unit = 1.15, advance = 8.4, pen = 1.05;
        double width = (letters - 1) * advance + 4 * unit;
        for (int i = 0; i < letters && !symbol; ++i) {
            double gx = (x - (centre - width / 2 + i * advance)) / unit;
            double gy = (centre + 4 * unit - y) / unit;
            symbol = nearest(*word[i], {gx, gy}).distance < pen;
        }
        float g = symbol ? symbolGrey : pad(x, y);
        return solid(g, g, g);
    });
    return toGrey(canvas, true);
}

} // namespace

PngImage previousIcon() {
    return icon({bar(13.5, 19.5, 17, 38.5), arrow(29, 17.5, 9.5), arrow(41.5, 29.5, 9.5)});
}

PngImage nextIcon() {
    return icon({bar(41, 19.5, 44.5, 38.5), arrow(29, 40.5, 9.5), arrow(16.5, 28.5, 9.5)});
}

PngImage playPauseIcon() {
    return icon({arrow(13, 28, 9.5), bar(32, 19.5, 36, 38.5), bar(40, 19.5, 44, 38.5)});
}

PngImage menuIcon() {
    const Glyph* word[4] = {&strokeGlyph('M'), &strokeGlyph('E'), &strokeGlyph('N'),
                            &strokeGlyph('U')};
    return icon({}, word, 4);
}
