/*
 * Builds surfaces as indexed triangles from rings of vertex indices. A sweep turns each profile
 * point into a ring of outline points and joins neighbouring rings with bands, or with fans where
 * one has shrunk to a pole; the rings it returns let callers attach further faces to the same
 * vertices. Flat polygons are clipped on separate 2D coordinates, and the caller adds the
 * resulting triangles. All of it ends in the two add methods of the mesh object, which keep the
 * 16-bit limits by throwing.
 */
#include "tools/gen-model/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

uint16_t MeshObject::addVertex(P3 p) {
    // At most 65535 vertices pass, so the highest index is 65534 and the count itself still fits
    // 16 bits.
    if (vertices.size() >= 0xFFFF) throw std::runtime_error(name + ": too many vertices");
    vertices.push_back(p);
    return uint16_t(vertices.size() - 1);
}

void MeshObject::addTriangle(uint16_t a, uint16_t b, uint16_t c) {
    // Three corners a face must stay addressable by 16-bit corner indices after preparation.
    if (3 * (faces.size() + 1) >= 0x10000) throw std::runtime_error(name + ": too many faces");
    // Both lists grow together, so smoothing[i] belongs to faces[i]. The limit above lets 21845
    // faces through (3 * 21845 = 65535) and throws on the next.
    faces.push_back({a, b, c});
    smoothing.push_back(group);
}

// Splits each quad along the diagonal a[j] to b[k]; k wraps to 0 at the end and closes the band.
// Ring b is indexed by a's length, so it must not be shorter.
void addBand(MeshObject& mesh, const Ring& a, const Ring& b) {
    size_t n = a.size();
    for (size_t j = 0; j < n; ++j) {
        size_t k = (j + 1) % n;
        mesh.addTriangle(a[j], b[j], b[k]);
        mesh.addTriangle(a[j], b[k], a[k]);
    }
}

void addCap(MeshObject& mesh, uint16_t centre, const Ring& ring, bool facingUp) {
    size_t n = ring.size();
    for (size_t j = 0; j < n; ++j) {
        size_t k = (j + 1) % n;
        // Swapping the two ring corners reverses the winding, and with it the side the fan faces.
        if (facingUp)
            mesh.addTriangle(centre, ring[j], ring[k]);
        else
            mesh.addTriangle(centre, ring[k], ring[j]);
    }
}

namespace {

// Direction at `step` quarter-turn steps of `steps` each, exact on the four axes so that the
// points meant to lie on e1 = 0 do.
Pt2 direction(int step, int steps) {
    int quarter = 4 * steps;
    // Corner 0 of an outline asks for negative steps, and % keeps their sign. With steps = 8, step
    // -8 becomes 24, which picks axes[3], the -e2 direction.
    step = ((step % quarter) + quarter) % quarter;
    if (step % steps == 0) {
        static const Pt2 axes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        return axes[step / steps];
    }
    double angle = step * (std::numbers::pi / 2) / steps;
    return {std::cos(angle), std::sin(angle)};
}

} // namespace

// The number of points depends on the half sizes and cornerSteps but not on rho, which is what
// lets sweep pair rings index by index. With 8 steps a circle gives 9 + 8 + 8 + 7 = 32 points, a
// full rounded rectangle 4 * 9 + 2 = 38.
std::vector<Pt2> Outline::points(double rho) const {
    const int s = cornerSteps;
    const double a = halfA, b = halfB;
    std::vector<Pt2> out;
    const Pt2 corner[4] = {{a, -b}, {a, b}, {-a, b}, {-a, -b}};
    auto arc = [&](int index, int first, int last) {
        for (int i = first; i <= last; ++i) {
            Pt2 d = direction((index - 1) * s + i, s);
            out.push_back({corner[index].x + rho * d.x, corner[index].y + rho * d.y});
        }
    };
    // Corner i covers the quarter turn from (i - 1) * 90 degrees to i * 90 degrees. Where the
    // straight edge between two corners has no length, the second corner's first point is the
    // first corner's last one and is left out.
    bool flatSides = b > 0, flatEnds = a > 0;
    if (flatEnds) out.push_back({0, -b - rho});
    arc(0, 0, s);
    arc(1, flatSides ? 0 : 1, s);
    if (flatEnds) out.push_back({0, b + rho});
    arc(2, flatEnds ? 0 : 1, s);
    // Without flat ends the last point of this turn would be point 0 again, so it stops one step
    // early.
    arc(3, flatSides ? 0 : 1, flatEnds ? s : s - 1);
    return out;
}

std::vector<Ring> sweep(MeshObject& mesh, const Frame& frame, const Outline& outline,
                        const std::vector<ProfilePoint>& profile, bool firstCap, bool lastCap) {
    const bool circle = outline.halfA == 0 && outline.halfB == 0;
    auto place = [&](double x, double y, double h) {
        return frame.origin + frame.e1 * x + frame.e2 * y + frame.e3 * h;
    };
    std::vector<Ring> rings;
    std::vector<bool> pole;
    for (const ProfilePoint& p : profile) {
        Ring ring;
        // Only a circle collapses to a point at rho 0; another outline still has its core
        // rectangle or line there and keeps a full ring.
        if (p.rho == 0 && circle) {
            ring.push_back(mesh.addVertex(place(0, 0, p.h)));
        } else {
            for (Pt2 q : outline.points(p.rho))
                ring.push_back(mesh.addVertex(place(q.x, q.y, p.h)));
        }
        pole.push_back(ring.size() == 1);
        rings.push_back(std::move(ring));
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        if (pole[i])
            addCap(mesh, rings[i][0], rings[i + 1], true);
        else if (pole[i + 1])
            addCap(mesh, rings[i + 1][0], rings[i], false);
        else
            addBand(mesh, rings[i], rings[i + 1]);
    }
    // An end that is a pole is already closed by its fan. Otherwise the cap adds a centre vertex
    // but shares the end ring's vertices.
    if (firstCap && !pole.front())
        addCap(mesh, mesh.addVertex(place(0, 0, profile.front().h)), rings.front(), true);
    if (lastCap && !pole.back())
        addCap(mesh, mesh.addVertex(place(0, 0, profile.back().h)), rings.back(), false);
    return rings;
}

// With a1 below a0 the arc runs clockwise: from pi/2 to 0 in 5 steps it adds points at 72, 54, 36,
// 18 and 0 degrees.
void appendArc(std::vector<ProfilePoint>& profile, ProfilePoint centre, double radius, double a0,
               double a1, int steps) {
    for (int i = 1; i <= steps; ++i) {
        double angle = a0 + (a1 - a0) * i / steps;
        profile.push_back(
            {centre.rho + radius * std::cos(angle), centre.h + radius * std::sin(angle)});
    }
}

namespace {

// Twice the signed area of the triangle o, a, b: positive when it runs counter-clockwise, 0 when
// the points are in line.
double cross2(Pt2 o, Pt2 a, Pt2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double smallestAngle(Pt2 a, Pt2 b, Pt2 c) {
    auto angle = [](Pt2 o, Pt2 p, Pt2 q) {
        double ux = p.x - o.x, uy = p.y - o.y, vx = q.x - o.x, vy = q.y - o.y;
        return std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy);
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
}

} // namespace

// Each round clips one corner, so n corners give n - 2 triangles. The polygon needs at least three
// corners, and coords is indexed by vertex number, not by position in the polygon.
std::vector<std::array<uint16_t, 3>> triangulate(const std::vector<uint16_t>& polygon,
                                                 const std::vector<Pt2>& coords) {
    std::vector<uint16_t> left = polygon;
    std::vector<std::array<uint16_t, 3>> out;
    auto at = [&](uint16_t v) { return coords[v]; };
    while (left.size() > 3) {
        size_t n = left.size(), best = n;
        double bestScore = -1;
        for (size_t i = 0; i < n; ++i) {
            uint16_t p = left[(i + n - 1) % n], c = left[i], q = left[(i + 1) % n];
            Pt2 a = at(p), b = at(c), d = at(q);
            if (cross2(a, b, d) <= 1e-12) continue; // reflex or flat corner
            bool empty = true;
            for (uint16_t v : left) {
                if (v == p || v == c || v == q) continue;
                Pt2 x = at(v);
                // Points on the border count as inside, so no ear is clipped whose new edge runs
                // through another corner.
                if (cross2(a, b, x) >= 0 && cross2(b, d, x) >= 0 && cross2(d, a, x) >= 0) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            // Of all ears, clip the best shaped one, so the face keeps few slivers.
            double score = smallestAngle(a, b, d);
            if (score > bestScore) bestScore = score, best = i;
        }
        if (best == n) throw std::runtime_error("polygon cannot be triangulated");
        out.push_back({left[(best + n - 1) % n], left[best], left[(best + 1) % n]});
        left.erase(left.begin() + long(best));
    }
    // The last three corners never went through the ear test, so they need their own check for
    // area.
    if (cross2(at(left[0]), at(left[1]), at(left[2])) <= 1e-12)
        throw std::runtime_error("polygon ends in a flat triangle");
    out.push_back({left[0], left[1], left[2]});
    return out;
}

void addFlatCap(MeshObject& mesh, const Frame& frame, const Ring& ring, bool facingUp) {
    std::vector<Pt2> flat(mesh.vertices.size());
    for (uint16_t v : ring) {
        P3 d = mesh.vertices[v] - frame.origin;
        flat[v] = {dot(d, frame.e1), dot(d, frame.e2)};
    }
    // The ring runs counter-clockwise about e3, and so do the triangles clipped from it.
    for (const auto& t : triangulate(ring, flat)) {
        if (facingUp)
            mesh.addTriangle(t[0], t[1], t[2]);
        else
            mesh.addTriangle(t[0], t[2], t[1]);
    }
}

void addCone(MeshObject& mesh, const Ring& ring, P3 apex, bool facingUp) {
    Ring base;
    // The copies keep the ring's order, so addCap winds the cone as it would a fan on the ring
    // itself.
    for (uint16_t v : ring)
        base.push_back(mesh.addVertex(mesh.vertices[v]));
    addCap(mesh, mesh.addVertex(apex), base, facingUp);
}
