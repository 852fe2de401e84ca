/*
 * Describes characters as centre lines, straight segments and arcs, on a grid 4 units wide with
 * the baseline at y = 0, capitals 8 high and y growing upwards. strokeGlyph builds a character's
 * strokes through make on first use and keeps them; nearest then finds the closest stroke to a
 * point, with its distance and direction. Strokes have no thickness: callers compare the distance
 * with a pen radius of their own.
 */
#include "tools/gen-images/strokes.h"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>

namespace {

// Builders: a polyline of segments, an arc, a dot.
void line(Glyph& g, std::initializer_list<Vec2> points) {
    const Vec2* prev = nullptr;
    for (const Vec2& p : points) {
        // The first point has no predecessor, so three points make two segments.
        if (prev) g.push_back({false, *prev, p});
        prev = &p;
    }
}
// Angles are in degrees, counterclockwise from the right. The order of from and to sets the way
// round: 180 to 0 runs clockwise over the top, 180 to 360 counterclockwise through the bottom.
void arc(Glyph& g, Vec2 centre, double radius, double from, double to) {
    Stroke s;
    s.arc = true;
    s.centre = centre;
    s.radius = radius;
    s.from = from;
    s.to = to;
    g.push_back(s);
}
// A segment of zero length, which a round pen turns into a disc.
void dot(Glyph& g, Vec2 p) {
    g.push_back({false, p, p});
}

// Round letters share a top bowl centred at (2, 6) and a bottom bowl at (2, 2), radius 2, joined
// by straight sides: a condensed, rounded letterform.
constexpr Vec2 top{2, 6}, bottom{2, 2};

// Builds the strokes afresh on each call. Some characters start from another one's strokes, and
// that assignment must come first because it replaces g.
Glyph make(char c) {
    Glyph g;
    switch (c) {
    case 'A':
        line(g, {{0, 0}, {0, 6}});
        arc(g, top, 2, 180, 0);
        line(g, {{4, 6}, {4, 0}});
        line(g, {{0, 3.4}, {4, 3.4}});
        break;
    case 'B':
        line(g, {{2, 4}, {0, 4}, {0, 8}, {1.9, 8}});
        arc(g, {1.9, 6}, 2, 90, -90);
        line(g, {{0, 4}, {0, 0}, {2, 0}});
        arc(g, bottom, 2, -90, 90);
        break;
    case 'C':
        // The opening lies between 25 degrees on the top bowl, at about (3.81, 6.85), and 335 on
        // the bottom one, at about (3.81, 1.15).
        arc(g, top, 2, 25, 180);
        line(g, {{0, 6}, {0, 2}});
        arc(g, bottom, 2, 180, 335);
        break;
    case 'D':
        line(g, {{2, 0}, {0, 0}, {0, 8}, {2, 8}});
        arc(g, top, 2, 90, 0);
        line(g, {{4, 6}, {4, 2}});
        arc(g, bottom, 2, 0, -90);
        break;
    case 'E':
        line(g, {{4, 8}, {0, 8}, {0, 0}, {4, 0}});
        line(g, {{0, 4.1}, {3, 4.1}});
        break;
    case 'F':
        line(g, {{4, 8}, {0, 8}, {0, 0}});
        line(g, {{0, 4.1}, {3, 4.1}});
        break;
    case 'G':
        arc(g, top, 2, 25, 180);
        line(g, {{0, 6}, {0, 2}});
        arc(g, bottom, 2, 180, 360);
        line(g, {{4, 2}, {4, 3.7}, {2.3, 3.7}});
        break;
    case 'H':
        line(g, {{0, 0}, {0, 8}});
        line(g, {{4, 0}, {4, 8}});
        line(g, {{0, 4.1}, {4, 4.1}});
        break;
    case 'I':
        line(g, {{2, 0}, {2, 8}});
        line(g, {{0.9, 8}, {3.1, 8}});
        line(g, {{0.9, 0}, {3.1, 0}});
        break;
    case 'J':
        line(g, {{1.4, 8}, {4, 8}, {4, 2}});
        arc(g, bottom, 2, 0, -180);
        line(g, {{0, 2}, {0, 2.8}});
        break;
    case 'K':
        line(g, {{0, 0}, {0, 8}});
        line(g, {{0, 3.2}, {4, 8}});
        line(g, {{1.5, 5}, {4, 0}});
        break;
    case 'L':
        line(g, {{0, 8}, {0, 0}, {4, 0}});
        break;
    case 'M':
        line(g, {{0, 0}, {0, 8}, {2, 4.2}, {4, 8}, {4, 0}});
        break;
    case 'N':
        line(g, {{0, 0}, {0, 8}, {4, 0}, {4, 8}});
        break;
    case 'O':
        arc(g, top, 2, 0, 180);
        line(g, {{0, 6}, {0, 2}});
        arc(g, bottom, 2, 180, 360);
        line(g, {{4, 2}, {4, 6}});
        break;
    case 'P':
        line(g, {{0, 0}, {0, 8}, {2, 8}});
        arc(g, top, 2, 90, -90);
        line(g, {{2, 4}, {0, 4}});
        break;
    case 'Q':
        g = make('O');
        line(g, {{2.6, 1.6}, {4, -0.6}});
        break;
    case 'R':
        g = make('P');
        line(g, {{2, 4}, {4, 0}});
        break;
    case 'S':
        // The two arcs meet at (2, 4): the first arrives there at 270 degrees, the second leaves
        // at 90 and turns clockwise.
        arc(g, top, 2, 25, 270);
        arc(g, bottom, 2, 90, -155);
        break;
    case 'T':
        line(g, {{0, 8}, {4, 8}});
        line(g, {{2, 8}, {2, 0}});
        break;
    case 'U':
        line(g, {{0, 8}, {0, 2}});
        arc(g, bottom, 2, 180, 360);
        line(g, {{4, 2}, {4, 8}});
        break;
    case 'V':
        line(g, {{0, 8}, {2, 0}, {4, 8}});
        break;
    case 'W':
        line(g, {{0, 8}, {0.9, 0}, {2, 5}, {3.1, 0}, {4, 8}});
        break;
    case 'X':
        line(g, {{0, 8}, {4, 0}});
        line(g, {{4, 8}, {0, 0}});
        break;
    case 'Y':
        line(g, {{0, 8}, {2, 4}, {4, 8}});
        line(g, {{2, 4}, {2, 0}});
        break;
    case 'Z':
        line(g, {{0, 8}, {4, 8}, {0, 0}, {4, 0}});
        break;
    case '!':
        line(g, {{2, 8}, {2, 2.6}});
        dot(g, {2, 0});
        break;
    case '"':
        line(g, {{1.1, 8}, {1.1, 5.6}});
        line(g, {{2.9, 8}, {2.9, 5.6}});
        break;
    case '#':
        line(g, {{1.1, 7.6}, {1.1, 0.4}});
        line(g, {{2.9, 7.6}, {2.9, 0.4}});
        line(g, {{0, 5.4}, {4, 5.4}});
        line(g, {{0, 2.6}, {4, 2.6}});
        break;
    case '$':
        g = make('S');
        line(g, {{2, 9}, {2, -1}});
        break;
    case '\'':
        line(g, {{2, 8}, {2, 5.6}});
        break;
    case '(':
        // The cosine of 126.87 degrees is -0.6 and its sine 0.8, so the arc runs from (2.5, 8)
        // through (0.5, 4) to (2.5, 0).
        arc(g, {5.5, 4}, 5, 126.87, 233.13);
        break;
    case ')':
        arc(g, {-1.5, 4}, 5, 53.13, -53.13);
        break;
    case '.':
        dot(g, {2, 0});
        break;
    case '+':
        line(g, {{2, 6}, {2, 1}});
        line(g, {{0, 3.5}, {4, 3.5}});
        break;
    case ',':
        line(g, {{2.2, 0.2}, {1.3, -1.5}});
        break;
    case '-':
        line(g, {{0.6, 3.6}, {3.4, 3.6}});
        break;
    case '/':
        line(g, {{0.2, 0}, {3.8, 8}});
        break;
    case '0':
        g = make('O');
        line(g, {{3, 5.6}, {1, 2.4}});
        break;
    case '1':
        line(g, {{0.7, 6.4}, {2.3, 8}, {2.3, 0}});
        line(g, {{0.8, 0}, {3.8, 0}});
        break;
    case '2':
        arc(g, top, 2, 155, -25);
        // 0.9063 and 0.4226 are the cosine and sine of 25 degrees, so the diagonal starts exactly
        // where the arc ends; change both together.
        line(g, {{2 + 2 * 0.9063, 6 - 2 * 0.4226}, {0, 0}, {4, 0}});
        break;
    case '3':
        arc(g, top, 2, 155, -90);
        arc(g, bottom, 2, 90, -155);
        break;
    case '4':
        line(g, {{3, 0}, {3, 8}, {0, 2.6}, {4, 2.6}});
        break;
    case '5':
        line(g, {{4, 8}, {0.2, 8}, {0, 4.3}, {1.85, 4.3}});
        // Radius 2.15 about y = 2.15 puts the bowl's top at 4.3, where the line above ends, and
        // its bottom on the baseline.
        arc(g, {1.85, 2.15}, 2.15, 90, -145);
        break;
    case '6':
        arc(g, top, 2, 25, 180);
        line(g, {{0, 6}, {0, 2}});
        // A sweep of -360 covers the whole circle.
        arc(g, bottom, 2, 180, -180);
        break;
    case '7':
        line(g, {{0, 8}, {4, 8}, {1.4, 0}});
        break;
    case '8':
        arc(g, {2, 6.1}, 1.9, 0, 360);
        arc(g, bottom, 2, 0, 360);
        break;
    case '9':
        arc(g, top, 2, 0, 360);
        line(g, {{4, 6}, {4, 2}});
        arc(g, bottom, 2, 0, -155);
        break;
    case ':':
        dot(g, {2, 5.2});
        dot(g, {2, 0.8});
        break;
    case '>':
        line(g, {{0.4, 7}, {3.8, 4}, {0.4, 1}});
        break;
    case '=':
        line(g, {{0.4, 5.1}, {3.6, 5.1}});
        line(g, {{0.4, 2.5}, {3.6, 2.5}});
        break;
    case '<':
        line(g, {{3.6, 7}, {0.2, 4}, {3.6, 1}});
        break;
    case '?':
        arc(g, top, 2, 155, -50);
        // Starts at the arc's end, using the cosine and sine of 50 degrees.
        line(g, {{2 + 2 * 0.6428, 6 - 2 * 0.7660}, {2, 3.6}, {2, 2.6}});
        dot(g, {2, 0});
        break;
    default:
        // Other characters, the space among them, get no strokes and so draw nothing.
        break;
    }
    return g;
}

// Signed: positive runs counterclockwise, negative clockwise.
double sweepOf(const Stroke& s) {
    return s.to - s.from;
}

// Angle of `angle` past the arc's start, measured in the arc's own direction, 0..360.
double along(const Stroke& s, double angle) {
    // For an arc from 90 to -155, an angle of 180 gives -90, then 270, which is past the sweep of
    // 245; an angle of -100 gives 190, which is on the arc.
    double t = sweepOf(s) >= 0 ? angle - s.from : s.from - angle;
    t = std::fmod(t, 360.0);
    // fmod keeps the sign of its argument, so negative remainders are lifted by a full turn.
    return t < 0 ? t + 360 : t;
}

// Finds q, the point of the stroke closest to p, then measures from it.
Nearest nearestOn(const Stroke& s, Vec2 p) {
    Vec2 q;
    if (s.arc) {
        double dx = p.x - s.centre.x, dy = p.y - s.centre.y;
        double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
        // Within the sweep, the closest point lies on the ray from the centre through p, whether p
        // is inside or outside the circle.
        if (along(s, angle) <= std::abs(sweepOf(s))) {
            double r = std::hypot(dx, dy);
            // At the centre itself there is no ray to follow. atan2(0, 0) gave angle 0, which the
            // test above found on the arc, so the point at angle 0 serves.
            q = r > 0 ? Vec2{s.centre.x + dx / r * s.radius, s.centre.y + dy / r * s.radius}
                      : Vec2{s.centre.x + s.radius, s.centre.y};
        } else {
            // Beyond the arc: the nearer end.
            auto end = [&](double deg) {
                double a = deg * std::numbers::pi / 180;
                return Vec2{s.centre.x + s.radius * std::cos(a),
                            s.centre.y + s.radius * std::sin(a)};
            };
            Vec2 e0 = end(s.from), e1 = end(s.to);
            q = std::hypot(p.x - e0.x, p.y - e0.y) <= std::hypot(p.x - e1.x, p.y - e1.y) ? e0 : e1;
        }
    } else {
        double ex = s.b.x - s.a.x, ey = s.b.y - s.a.y, len2 = ex * ex + ey * ey;
        // Position of p's projection along the segment, 0 at a and 1 at b. A dot has no length and
        // takes 0, which avoids dividing by zero.
        double t = len2 > 0 ? ((p.x - s.a.x) * ex + (p.y - s.a.y) * ey) / len2 : 0;
        // Clamping makes the ends count as closest for points beyond them, which gives round caps.
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        q = {s.a.x + t * ex, s.a.y + t * ey};
    }
    double dx = p.x - q.x, dy = p.y - q.y, d = std::hypot(dx, dy);
    // The direction is a unit vector from the stroke towards p, or zero when p lies on the stroke.
    return {d, d > 0 ? Vec2{dx / d, dy / d} : Vec2{0, 0}};
}

} // namespace

// Lower case shares the upper-case glyph. The reference stays valid as more characters are added,
// because map elements do not move; callers may hold several at once.
const Glyph& strokeGlyph(char c) {
    static std::map<char, Glyph> cache;
    // toupper needs a value in the unsigned char range, so a negative char is converted first.
    char key = char(std::toupper(static_cast<unsigned char>(c)));
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make(key)).first;
    return it->second;
}

// Taking the minimum over the strokes merges crossing strokes into one shape. On a tie the earlier
// stroke wins, and a glyph without strokes returns 1e9 with a zero direction, far outside the pens
// used.
Nearest nearest(const Glyph& glyph, Vec2 p) {
    Nearest best{1e9, {0, 0}};
    for (const Stroke& s : glyph) {
        Nearest n = nearestOn(s, p);
        if (n.distance < best.distance) best = n;
    }
    return best;
}
