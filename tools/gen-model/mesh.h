// Triangle meshes as the model generator builds them.
//
// Axes are those the model reader hands on: y up, the player's front facing +z, and +x on the
// left of the front as a viewer facing it sees it. Every triangle (a, b, c) is counter-clockwise
// seen from outside in these axes, (b - a) x (c - a) pointing outwards; the file writer turns
// that into the file's own axes and winding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct P3 {
    double x, y, z;
};

inline P3 operator+(P3 a, P3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline P3 operator-(P3 a, P3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline P3 operator*(P3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline P3 cross(P3 a, P3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(P3 a, P3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Uv {
    float u, v;
};

// Smoothing groups written beside the faces, as an exporter marks them.
enum : uint32_t { flatGroup = 0, smoothGroup = 1 };

struct MeshObject {
    std::string name;
    std::string material;
    std::vector<P3> vertices;
    std::vector<std::array<uint16_t, 3>> faces;
    std::vector<uint32_t> smoothing; // one group mask per face
    std::vector<Uv> uvs;             // empty, or one pair per vertex
    uint32_t group = flatGroup;      // group given to the faces added next

    uint16_t addVertex(P3 p);
    void addTriangle(uint16_t a, uint16_t b, uint16_t c);
};

using Ring = std::vector<uint16_t>;

// Closes the band between two rings of equal length, counter-clockwise about the sweep axis.
// Drawn in the (offset, height) plane, the band faces to the left of the walk from ring a to
// ring b: outwards for a side walked downwards, upwards for a top walked away from the axis.
void addBand(MeshObject& mesh, const Ring& a, const Ring& b);
// Closes a ring with a fan around `centre`; `facingAxis` true when the fan faces the sweep axis.
void addCap(MeshObject& mesh, uint16_t centre, const Ring& ring, bool facingAxis);

// A right-handed frame: outlines lie in the (e1, e2) plane, e3 is the sweep axis.
struct Frame {
    P3 origin, e1, e2, e3;
};

// Closes a flat ring of the frame's (e1, e2) plane with the fewest triangles, n - 2 between its
// own vertices; `facingUp` true when the cap faces +e3.
void addFlatCap(MeshObject& mesh, const Frame& frame, const Ring& ring, bool facingUp);
// Closes a ring with a cone to `apex`, facing as a fan of addCap would. The cone stands on copies
// of the ring's vertices, so that it takes no part in the normals of the faces round the ring.
void addCone(MeshObject& mesh, const Ring& ring, P3 apex, bool facingUp);

struct Pt2 {
    double x, y;
};

// A closed outline, counter-clockwise about e3, as a function of its offset rho. Every offset
// gives the same number of points; point 0 lies on the -e2 side at e1 = 0 and, for outlines
// symmetric about e1 = 0, point size/2 on the +e2 side at e1 = 0.
struct Outline {
    double halfA = 0, halfB = 0; // half sizes of the core rectangle (0, 0 for a circle)
    int cornerSteps = 8;         // segments per quarter turn
    std::vector<Pt2> points(double rho) const;
};

struct ProfilePoint {
    double rho, h; // offset of the outline, height along e3
};

// Sweeps the outline along the profile (walked from the top cap outwards and down, so that the
// surface faces left of the walk, see addBand) and returns the rings. A profile end at rho = 0 on a
// circle becomes a single pole vertex; `firstCap` and `lastCap` close the end rings with fans.
std::vector<Ring> sweep(MeshObject& mesh, const Frame& frame, const Outline& outline,
                        const std::vector<ProfilePoint>& profile, bool firstCap, bool lastCap);

// Appends arc points of a profile: centre (rho, h), radius, from angle a0 to a1 (radians, angle 0
// along +rho, pi/2 along +h), `steps` segments, the start point left out.
void appendArc(std::vector<ProfilePoint>& profile, ProfilePoint centre, double radius, double a0,
               double a1, int steps);

// Triangulates a simple polygon (counter-clockwise in the given 2D coordinates) by ear clipping;
// the triangles keep its orientation. Throws when the polygon cannot be clipped.
std::vector<std::array<uint16_t, 3>> triangulate(const std::vector<uint16_t>& polygon,
                                                 const std::vector<Pt2>& coords);
