#include "tools/gen-model/player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/gen-model/tds.h"

// Model units, in the reader's axes (y up, front at +z, +x on the left of the front). The case
// is 2.33 x 3.79 x 0.58; screen, button row and wheel lie in pockets of its flat front.
namespace {

constexpr double pi = std::numbers::pi;

// Curves are cut into steps of at most 18 degrees: neighbouring faces then stay well inside the
// 30-degree smoothing and shade as one curve, and the silhouettes stay round to about a pixel.
// Finer steps would only add triangles, and every triangle costs the rasterizer time.

const P3 axisX{1, 0, 0}, axisY{0, 1, 0}, axisZ{0, 0, 1};

// The case: a rounded rectangle in x and y, a 45-degree bevel round the front, straight sides,
// a rounded back edge.
constexpr double caseHalfWidth = 1.165, caseHalfHeight = 1.895, caseCorner = 0.33;
constexpr double frontZ = 0.29, bevel = 0.07, backZ = -0.29;
const Outline caseOutline{caseHalfWidth - caseCorner, caseHalfHeight - caseCorner, 8};

// Screen, centred in the upper part.
constexpr double screenY = 1.0435, screenHalfWidth = 0.773, screenHalfHeight = 0.6385;
constexpr double screenCorner = 0.05, screenTop = 0.283, screenBottom = 0.221;
const Outline screenOutline{screenHalfWidth - screenCorner, screenHalfHeight - screenCorner, 5};

// Button row: four round buttons in a recessed slot between screen and wheel.
constexpr double buttonY = 0.09, buttonRadius = 0.2075, buttonTop = 0.284, buttonBottom = 0.222;
constexpr double slotHalfWidth = 0.99, slotRadius = 0.235;
const Outline slotOutline{slotHalfWidth - slotRadius, 0, 8};

// Click wheel: a puck with a dished ring and a domed centre button.
constexpr double wheelY = -0.94, wheelRadius = 0.724, wheelTop = 0.284;
const Outline circle{0, 0, 8};

constexpr double pocketGap = 0.015; // between a part and the wall of its pocket

Frame frontFrame(double x, double y) {
    return {{x, y, 0}, axisX, axisY, axisZ};
}

// Planar texture coordinates over the object's box: u grows to the right and v upwards as the
// front is seen, so u runs from +x to -x.
void mapFront(MeshObject& m) {
    P3 low = m.vertices.front(), high = low;
    for (const P3& p : m.vertices) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), 0};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), 0};
    }
    m.uvs.clear();
    for (const P3& p : m.vertices)
        m.uvs.push_back(
            {float((high.x - p.x) / (high.x - low.x)), float((p.y - low.y) / (high.y - low.y))});
}

MeshObject wheel() {
    MeshObject m{"0wheel", "wheel"};
    m.group = smoothGroup;
    std::vector<ProfilePoint> p;
    // Domed centre button.
    p.push_back({0, wheelTop});
    for (double r : {0.1, 0.2})
        p.push_back({r, wheelTop - 0.15 * r * r});
    appendArc(p, {0.2, 0.258}, 0.02, pi / 2, 0, 5);
    p.push_back({0.22, 0.24});
    // Groove between the centre button and the ring.
    p.push_back({0.245, 0.24});
    p.push_back({0.245, 0.262});
    appendArc(p, {0.265, 0.262}, 0.02, pi, pi / 2, 5);
    // The ring, slightly dished, then its rounded outer edge and the side.
    const double ringIn = 0.265, ringOut = wheelRadius - 0.02;
    for (int i = 1; i <= 4; ++i) {
        double t = i / 4.0;
        p.push_back({ringIn + (ringOut - ringIn) * t, 0.282 - 0.004 * std::sin(pi * t)});
    }
    appendArc(p, {ringOut, 0.262}, 0.02, pi / 2, 0, 5);
    p.push_back({wheelRadius, 0});
    p.push_back({0, 0});
    sweep(m, frontFrame(0, wheelY), circle, p, false, false);
    return m;
}

MeshObject button(const char* name, double x) {
    MeshObject m{name, "button"};
    m.group = smoothGroup;
    const double edge = 0.037, flatTop = buttonRadius - edge;
    std::vector<ProfilePoint> p{{0, buttonTop}, {0.1, buttonTop}, {flatTop, buttonTop}};
    appendArc(p, {flatTop, buttonTop - edge}, edge, pi / 2, 0, 5);
    p.push_back({buttonRadius, buttonBottom});
    p.push_back({0, buttonBottom});
    sweep(m, frontFrame(x, buttonY), Outline{0, 0, 6}, p, false, false);
    mapFront(m);
    return m;
}

MeshObject display() {
    MeshObject m{"0display", "screen"};
    // Flat glass with a narrow bevel: the bevel's edges stay sharp.
    sweep(m, frontFrame(0, screenY), screenOutline,
          {{screenCorner - 0.01, screenTop},
           {screenCorner, screenTop - 0.01},
           {screenCorner, screenBottom}},
          true, true);
    mapFront(m);
    return m;
}

// A pocket in the case's front: a floor facing forwards and a wall facing its axis, ending in the
// rim ring that the front face joins.
Ring pocket(MeshObject& m, double x, double y, const Outline& outline, double rho, double floor) {
    return sweep(m, frontFrame(x, y), outline, {{rho, floor}, {rho, frontZ}}, true, false).back();
}

MeshObject body() {
    MeshObject m{"0body", "white"};
    m.group = smoothGroup;
    std::vector<ProfilePoint> p{{caseCorner - bevel, frontZ},
                                {caseCorner, frontZ - bevel},
                                {caseCorner, -0.11},
                                {caseCorner, -0.13}};
    appendArc(p, {caseCorner - 0.16, -0.13}, 0.16, 0, -pi / 2, 5);
    p.push_back({caseCorner - 0.18, backZ});
    Ring outer = sweep(m, frontFrame(0, 0), caseOutline, p, false, true).front();

    m.group = flatGroup;
    Ring screen = pocket(m, 0, screenY, screenOutline, screenCorner + pocketGap, 0.215);
    Ring slot = pocket(m, 0, buttonY, slotOutline, slotRadius, 0.215);
    Ring hole = pocket(m, 0, wheelY, circle, wheelRadius + 0.011, 0.2);

    // The front face with its three openings, cut along x = 0 into two simple polygons. Rings
    // start at their lowest point on x = 0 and have their highest at the middle index; their
    // first half runs up the +x side.
    std::vector<Pt2> flat;
    for (const P3& v : m.vertices)
        flat.push_back({v.x, v.y});
    std::vector<const Ring*> openings{&screen, &slot, &hole}; // top to bottom
    std::vector<uint16_t> plusX, minusX;
    for (size_t i = 0; i <= outer.size() / 2; ++i)
        plusX.push_back(outer[i]);
    for (const Ring* r : openings)
        for (size_t i = r->size() / 2 + 1; i-- > 0;)
            plusX.push_back((*r)[i]);
    for (size_t i = outer.size() / 2; i <= outer.size(); ++i)
        minusX.push_back(outer[i % outer.size()]);
    for (auto r = openings.rbegin(); r != openings.rend(); ++r) {
        const Ring& ring = **r;
        for (size_t i = ring.size(); i >= ring.size() / 2; --i)
            minusX.push_back(ring[i % ring.size()]);
    }
    for (const auto& half : {plusX, minusX})
        for (const auto& t : triangulate(half, flat))
            m.addTriangle(t[0], t[1], t[2]);
    return m;
}

// The connectors and the switch on the case's top and bottom edges. Only what pokes out of the
// case can be seen; the case hides the rest. Inside it each part is closed with the fewest
// triangles its seen faces allow: flat caps, and one cone whose tip stands where the part's cable
// meets the logic board near the centre, which gives the part its reach.

MeshObject lockSwitch() {
    MeshObject m{"0lock", "metal"};
    // Slider poking out of the top edge; its outline lies in z (e1) and x (e2).
    Frame f{{0.62, 1.86, 0.003}, axisZ, axisX, axisY};
    Ring foot =
        sweep(m, f, Outline{0.03, 0.14, 5}, {{0.012, 0.049}, {0.02, 0.041}, {0.02, 0}}, true, false)
            .back();
    addCone(m, foot, {0, 0, 0.003}, false);
    return m;
}

MeshObject jacks() {
    MeshObject m{"0power", "metal"};
    m.group = smoothGroup;
    // Headphone socket: a collar round a bore.
    Frame jack{{-0.32, 1.80, 0.0025}, axisZ, axisX, axisY};
    std::vector<Ring> collar =
        sweep(m, jack, Outline{0, 0, 6},
              {{0.045, 0.07}, {0.045, 0.112}, {0.0775, 0.112}, {0.0775, 0}}, false, false);
    addFlatCap(m, jack, collar.front(), true);
    addFlatCap(m, jack, collar.back(), false);
    // Remote socket beside it.
    Frame remote{{-0.13, 1.845, 0}, axisZ, axisX, axisY};
    Ring foot = sweep(m, remote, Outline{0, 0.05, 6}, {{0.018, 0.06}, {0.025, 0.053}, {0.025, 0}},
                      true, false)
                    .back();
    m.group = flatGroup;
    addCone(m, foot, {0.063, 0, 0}, false);
    return m;
}

MeshObject dock() {
    MeshObject m{"0hre", "metal"};
    m.group = smoothGroup;
    // Dock socket in the bottom edge: a rim round a shallow cavity, facing down (e3 = -y).
    Frame f{{-0.025, -1.86, 0.006}, axisX, axisZ, axisY * -1};
    Ring foot = sweep(m, f, Outline{0.28, 0, 6},
                      {{0.035, 0.04}, {0.035, 0.071}, {0.06, 0.071}, {0.06, 0}}, true, false)
                    .back();
    m.group = flatGroup;
    addCone(m, foot, {-0.025, 0, 0.006}, false);
    return m;
}

} // namespace

std::vector<MeshObject> buildPlayer() {
    // Seen from the front, left to right: previous, menu, play/pause, next (+x is on the left).
    std::vector<MeshObject> objects;
    objects.push_back(wheel());
    objects.push_back(button("0next", -0.749));
    objects.push_back(button("0playpause", -0.2495));
    objects.push_back(button("0menu", 0.251));
    objects.push_back(button("0previous", 0.7505));
    objects.push_back(display());
    objects.push_back(body());
    objects.push_back(jacks());
    objects.push_back(dock());
    objects.push_back(lockSwitch());
    return objects;
}

std::vector<uint8_t> playerFile() {
    const std::vector<Material> materials{
        {"white", 0x303030, 0xF2F2EE, 0xFFFFFF, 60},  {"screen", 0x101010, 0x4A5A50, 0xFFFFFF, 90},
        {"button", 0x202020, 0xD8D8D8, 0xFFFFFF, 40}, {"wheel", 0x303030, 0xE8E8E4, 0xFFFFFF, 30},
        {"metal", 0x202020, 0xB8BCC0, 0xFFFFFF, 80},  {"rubber", 0x080808, 0x282828, 0x404040, 5}};
    return write3ds(materials, buildPlayer());
}
