// The logo: VANTREL in slanted chrome tube letters with a dark outline and a coloured glow, in
// front of a vinyl record, with a few glints and a small line below, on a transparent ground.
//
// The intro shows the 468 x 484 image on a quad about 461 x 393 pixels large, so everything is
// drawn in that shown space (y squeezed by 393 / 484) and sampled back into the taller image:
// the record shows round and the letters keep their proportions.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/gen-images/canvas.h"
#include "tools/gen-images/images.h"
#include "tools/gen-images/strokes.h"

namespace {

constexpr int imageWidth = 468, imageHeight = 484;
constexpr double shownHeight = 393, squeeze = shownHeight / imageHeight;

struct Rgb {
    double r, g, b;
};

Rgb lerp(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// A line of stroke letters: its own unit, pen, slant and placement.
struct Lettering {
    std::string text;
    double unit, pen, advance, slant, centreX, baseline;

    double width() const { return (text.size() - 1) * advance + 4 * unit; }
    // Distance (shown pixels) from the nearest centre line, and that line's direction, plus the
    // height in glyph units for the shading.
    Nearest at(double x, double y, double& glyphY) const {
        Nearest best{1e9, {0, 0}};
        double gy = (baseline - y) / unit;
        glyphY = gy;
        double left = centreX - width() / 2;
        // The nearest ink lies in the letter under the point or in one of its two neighbours.
        int under = int(std::lround((x - left - unit * (2 + slant * (gy - 4))) / advance));
        for (int i = std::max(0, under - 1); i <= std::min(int(text.size()) - 1, under + 1); ++i) {
            double gx = (x - left - i * advance) / unit - slant * (gy - 4);
            Nearest n = nearest(strokeGlyph(text[i]), {gx, gy});
            n.distance *= unit;
            if (n.distance < best.distance) best = n;
        }
        return best;
    }
};

const Lettering title{"VANTREL", 10.0, 7.4, 59.0, 0.2, 234, 196 + 40};
const Lettering tagline{"A JUKEBOX INTRO", 2.3, 1.35, 13.0, 0.2, 234, 381};

constexpr double discX = 234, discY = 196, discRadius = 150, labelRadius = 56;

// Chrome: a sky above a dark horizon and a warm ground, looked up by height and surface tilt.
Rgb chrome(double e) {
    if (e < 0.5) {
        if (e < 0.38) return lerp({0.08, 0.14, 0.50}, {0.55, 0.80, 1.00}, clamp01(e / 0.38));
        return lerp({0.55, 0.80, 1.00}, {1, 1, 1}, (e - 0.38) / 0.12);
    }
    if (e < 0.54) return lerp({0.20, 0.10, 0.12}, {0.35, 0.16, 0.12}, (e - 0.5) / 0.04);
    if (e < 0.8) return lerp({0.35, 0.16, 0.12}, {0.98, 0.56, 0.20}, (e - 0.54) / 0.26);
    return lerp({0.98, 0.56, 0.20}, {1.00, 0.93, 0.74}, clamp01((e - 0.8) / 0.2));
}

// Fades from 1 to 0 between a and b.
double fade(double v, double a, double b) {
    double t = clamp01((v - a) / (b - a));
    return 1 - t * t * (3 - 2 * t);
}

constexpr double glowReach = 70; // shown pixels beyond the ink where the glow has gone

Colour titleAt(double x, double y) {
    if (y < title.baseline - 8 * title.unit - glowReach || y > title.baseline + glowReach)
        return {};
    double gy;
    Nearest n = title.at(x, y, gy);
    const double outline = 3.6, glow = 13;
    double d = n.distance - title.pen;
    if (d < 0) {
        double t = n.distance / title.pen, nz = std::sqrt(1 - t * t);
        double nx = n.direction.x * t, ny = n.direction.y * t; // ny > 0: facing up
        double e = 1 - gy / 8 - 0.28 * ny;
        Rgb c = chrome(clamp01(e));
        double hx = -0.3, hy = 0.5, hz = 0.81;
        double highlight = std::pow(std::max(0.0, nx * hx + ny * hy + nz * hz), 40);
        double shade = 0.75 + 0.25 * nz;
        return solid(float(clamp01(c.r * shade + highlight)),
                     float(clamp01(c.g * shade + highlight)),
                     float(clamp01(c.b * shade + highlight)));
    }
    if (d < outline) return solid(0.03f, 0.02f, 0.10f);
    // Glow, magenta on the left turning to cyan on the right.
    double a = 0.85 * std::exp(-(d - outline) / glow) * fade(d, glowReach - 25, glowReach);
    Rgb c = lerp({1.0, 0.2, 0.75}, {0.2, 0.85, 1.0}, clamp01((x - 40) / 390));
    return solid(float(c.r), float(c.g), float(c.b), float(a));
}

Colour taglineAt(double x, double y) {
    if (y < tagline.baseline - 8 * tagline.unit - 20 || y > tagline.baseline + 20) return {};
    double gy;
    Nearest n = tagline.at(x, y, gy);
    double d = n.distance - tagline.pen;
    if (d < 0) return solid(0.95f, 0.97f, 1.0f);
    if (d < 1.6) return solid(0.03f, 0.02f, 0.10f);
    double a = 0.6 * std::exp(-(d - 1.6) / 4) * fade(d, 12, 18);
    return solid(0.2f, 0.85f, 1.0f, float(a));
}

Colour discAt(double x, double y) {
    double dx = x - discX, dy = y - discY, r = std::hypot(dx, dy);
    if (r > discRadius) return {};
    if (r < 4.5) return solid(0.02f, 0.02f, 0.03f, 0.0f); // the spindle hole
    if (r < labelRadius) {
        double t = clamp01((dy + labelRadius) / (2 * labelRadius));
        Rgb c = lerp({1.0, 0.55, 0.12}, {0.70, 0.06, 0.22}, t);
        double ring =
            std::exp(-std::pow((r - 47) / 1.2, 2)) + std::exp(-std::pow((r - 12) / 1.0, 2));
        double k = 1 - 0.35 * ring;
        return solid(float(c.r * k), float(c.g * k), float(c.b * k));
    }
    double angle = std::atan2(dy, dx);
    double grooves = 0.5 + 0.5 * std::sin(r * 2.3);
    double gaps = 0;
    for (double g : {78.0, 101.0, 124.0})
        gaps += std::exp(-std::pow((r - g) / 1.3, 2));
    double sheen = std::pow(std::abs(std::cos(angle - 0.75)), 14) * (0.25 + 0.75 * r / discRadius);
    double rim = std::exp(-std::pow((r - discRadius + 1.5) / 1.2, 2));
    double v = 0.06 + 0.03 * grooves - 0.04 * gaps + 0.30 * sheen + 0.35 * rim;
    return solid(float(v * 0.92), float(v * 0.96), float(v * 1.08 + 0.01));
}

// A four-pointed glint.
Colour glintAt(double x, double y, double gx, double gy, double size) {
    double dx = std::abs(x - gx) / size, dy = std::abs(y - gy) / size;
    double b = std::exp(-(dx * dx + dy * dy) * 2.5) + 0.9 * std::exp(-dy * 3.2 - dx * 0.22) +
               0.9 * std::exp(-dx * 3.2 - dy * 0.22);
    b *= std::exp(-(dx + dy) * 0.05);
    float a = float(clamp01(b));
    return solid(1.0f, 1.0f, 0.96f, a);
}

// The logo at a point of the shown space; the tagline only where it is large enough to read.
Colour logoAt(double x, double y, bool withTagline) {
    struct Glint {
        double x, y, size;
    };
    static constexpr Glint glints[3] = {{40, 149, 5.5}, {318, 152, 4.5}, {339, 302, 4}};
    Colour c = discAt(x, y);
    c = over(titleAt(x, y), c);
    if (withTagline) c = over(taglineAt(x, y), c);
    for (const Glint& g : glints)
        c = over(glintAt(x, y, g.x, g.y, g.size), c);
    return c;
}

} // namespace

PngImage logo() {
    Canvas canvas(imageWidth, imageHeight);
    paint(canvas, 0, 0, imageWidth, imageHeight, 4, 4,
          [&](double px, double py) { return logoAt(px, py * squeeze, true); });
    return toRgba(canvas);
}

// The record and the title fill the square, centred on the record and scaled evenly; the glow
// and the glints, which reach past the square's sides, fade out before them. The tagline would be
// a smudge at this size.
PngImage appIcon() {
    constexpr int size = 256;
    constexpr double span = imageWidth - 8, scale = span / size, edge = 14;
    constexpr double left = discX - span / 2, top = discY - span / 2;
    Canvas canvas(size, size);
    paint(canvas, 0, 0, size, size, 5, 5, [&](double px, double py) {
        Colour c = logoAt(left + px * scale, top + py * scale, false);
        double border = std::min(std::min(px, size - px), std::min(py, size - py));
        float k = float(1 - fade(border, 0, edge));
        return Colour{c.r * k, c.g * k, c.b * k, c.a * k};
    });
    return toRgba(canvas);
}
