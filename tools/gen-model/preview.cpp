// model-preview OUT.png [T] [YAW]: a software picture of the generated player as the intro's
// model pass places and lights it at scene time T (1024 x 768, 75-degree field of view), with
// an optional extra turn about y, to look at the model without the real renderer. The display
// shows a test card (white quarter at its upper left, a red bar along its bottom); the buttons
// show the icons.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/png/png.h"
#include "tools/gen-images/images.h"
#include "tools/gen-model/player.h"

namespace {

constexpr int width = 1024, height = 768;

struct Texture {
    int w = 0, h = 0;
    std::vector<float> grey; // rows top-down: v = 0 samples row 0
};

// Picks the nearest texel without blending. The clamp catches u = 1, which would otherwise land on
// column t.w, one past the row's end.
float sample(const Texture& t, float u, float v) {
    int x = std::clamp(int(u * t.w), 0, t.w - 1), y = std::clamp(int(v * t.h), 0, t.h - 1);
    return t.grey[size_t(y) * t.w + x];
}

// Takes one grey byte per pixel, so the image must hold width * height of them for sample to stay
// within the list.
Texture iconTexture(const PngImage& image) {
    Texture t{int(image.width), int(image.height)};
    for (uint8_t g : image.pixels)
        t.grey.push_back(g / 255.0f);
    return t;
}

// Per-corner normals smoothed over faces within 30 degrees that share the vertex.
std::vector<P3> cornerNormals(const MeshObject& m) {
    std::vector<P3> faceN;
    for (const auto& f : m.faces) {
        P3 n = cross(m.vertices[f[1]] - m.vertices[f[0]], m.vertices[f[2]] - m.vertices[f[0]]);
        // The division needs a face with some area; a degenerate one would have a zero-length
        // normal.
        faceN.push_back(n * (1 / std::sqrt(dot(n, n))));
    }
    std::vector<std::vector<size_t>> around(m.vertices.size());
    for (size_t i = 0; i < m.faces.size(); ++i)
        for (uint16_t v : m.faces[i])
            around[v].push_back(i);
    // Three normals per face in face order: corner k of face i is at 3 * i + k, which is how main
    // reads them.
    std::vector<P3> out;
    for (size_t i = 0; i < m.faces.size(); ++i)
        for (uint16_t v : m.faces[i]) {
            P3 sum{0, 0, 0};
            // 0.8660254 is the cosine of 30 degrees. The face itself is in the list and passes, so
            // the sum is not empty. Sharing goes by vertex index, so copied vertices at the same
            // place, as addCone makes, do not blend; the smoothing masks play no part.
            for (size_t j : around[v])
                if (dot(faceN[i], faceN[j]) >= 0.8660254) sum = sum + faceN[j];
            out.push_back(sum * (1 / std::sqrt(dot(sum, sum))));
        }
    return out;
}

struct Pose {
    double m[3][3]; // row vectors: v' = v x m
    P3 t;
    P3 apply(P3 v) const {
        return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + t.x,
                v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + t.y,
                v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + t.z};
    }
    // Taking the translation off again leaves the rotation alone, as normals need.
    P3 turn(P3 v) const { return apply(v) - t; }
};

// Replaces a by a x b. The product is gathered in r because a is still being read, and with row
// vectors b's turn takes effect after a's.
void multiply(double a[3][3], const double b[3][3]) {
    double r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    std::copy(&r[0][0], &r[0][0] + 9, &a[0][0]);
}

// Turns about y first, then x, then z, and then moves the model. At T = 0, k is about -0.033,
// which puts the model at about (1.217, 0.033, 3.033). The half turn in ry brings the front, +z in
// the model, round to face the camera at the origin, which looks along +z.
Pose placement(double T, double yaw) {
    double a = 0.3 * T, c = std::cos(a), s = std::sin(a);
    double u = (-0.6666667 * c - 0.33333334 * s * s * c) * 0.8;
    double k = u - 0.2 * s * s * s * s * c + 0.5;
    double ry = 0.5 * std::sin(T) + std::numbers::pi + yaw, rx = 0.2 * std::cos(T),
           rz = 0.2 * std::cos(0.2 * T);
    Pose p{{{std::cos(ry), 0, -std::sin(ry)}, {0, 1, 0}, {std::sin(ry), 0, std::cos(ry)}},
           {1.2 - 0.5 * k, -k, 3 - k}};
    const double mx[3][3] = {
        {1, 0, 0}, {0, std::cos(rx), std::sin(rx)}, {0, -std::sin(rx), std::cos(rx)}};
    const double mz[3][3] = {
        {std::cos(rz), std::sin(rz), 0}, {-std::sin(rz), std::cos(rz), 0}, {0, 0, 1}};
    multiply(p.m, mx);
    multiply(p.m, mz);
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: model-preview OUT.png [T] [YAW]\n");
        return 2;
    }
    double T = argc > 2 ? std::atof(argv[2]) : 0, yaw = argc > 3 ? std::atof(argv[3]) : 0;
    Pose pose = placement(T, yaw);
    // 1.3089969 radians is the full 75-degree angle; its half gives a scale f of about 1.303.
    const double f = 1 / std::tan(1.3089969 / 2);

    std::map<std::string, Texture> textures;
    Images images = buildImages();
    // The keys must match the object names from buildPlayer, because drawing looks textures up by
    // name. An object without an entry is shaded plain.
    textures["0previous"] = iconTexture(images.previousIcon);
    textures["0menu"] = iconTexture(images.menuIcon);
    textures["0playpause"] = iconTexture(images.playPauseIcon);
    textures["0next"] = iconTexture(images.nextIcon);
    Texture card{64, 64};
    // The u and v of mapFront grow rightwards and upwards, so x < 32 with y >= 32 is the upper
    // left as seen.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Stored upside down like the display texture: row 0 is shown at the bottom.
            bool upperLeft = x < 32 && y >= 32, bottomBar = y < 6;
            card.grey.push_back(upperLeft   ? 1.0f
                                : bottomBar ? 0.15f
                                            : ((x / 8 + y / 8) % 2 ? 0.55f : 0.4f));
        }
    textures["0display"] = card;

    std::vector<float> depth(width * height, 1e30f);
    std::vector<uint8_t> rgba(width * height * 4);
    for (int i = 0; i < width * height; ++i) {
        rgba[4 * i] = 20, rgba[4 * i + 1] = 24, rgba[4 * i + 2] = 40, rgba[4 * i + 3] = 255;
    }
    for (const MeshObject& m : buildPlayer()) {
        std::vector<P3> normals = cornerNormals(m);
        auto tex = textures.find(m.name);
        for (size_t fi = 0; fi < m.faces.size(); ++fi) {
            P3 view[3], screen[3], normal[3];
            for (int k = 0; k < 3; ++k) {
                view[k] = pose.apply(m.vertices[m.faces[fi][k]]);
                normal[k] = pose.turn(normals[3 * fi + k]);
                // The 4 / 3 makes both scales equal, about 500 pixels, so shapes are not
                // stretched. y is negated because rows run downwards, and z is kept for the depth
                // test. The division needs corners in front of the camera, with z above 0.
                screen[k] = {width / 2 + width / 2.0 * f / (4.0 / 3) * view[k].x / view[k].z,
                             height / 2 - height / 2.0 * f * view[k].y / view[k].z, view[k].z};
            }
            double area = (screen[1].x - screen[0].x) * (screen[2].y - screen[0].y) -
                          (screen[1].y - screen[0].y) * (screen[2].x - screen[0].x);
            // Faces wound counter-clockwise from outside come out positive here, since screen y
            // points down. Skipping 0 as well keeps the division by area below valid.
            if (area <= 0) continue; // faces turned away from the camera
            int x0 =
                std::max(0, int(std::floor(std::min({screen[0].x, screen[1].x, screen[2].x}))));
            int x1 = std::min(width - 1,
                              int(std::ceil(std::max({screen[0].x, screen[1].x, screen[2].x}))));
            int y0 =
                std::max(0, int(std::floor(std::min({screen[0].y, screen[1].y, screen[2].y}))));
            int y1 = std::min(height - 1,
                              int(std::ceil(std::max({screen[0].y, screen[1].y, screen[2].y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    double px = x + 0.5, py = y + 0.5, w[3];
                    for (int k = 0; k < 3; ++k) {
                        const P3 &a = screen[(k + 1) % 3], &b = screen[(k + 2) % 3];
                        // The weight of corner k is the share of the area lying opposite it, so
                        // the three add up to 1 and all are non-negative inside the triangle.
                        w[k] = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / area;
                    }
                    if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
                    // Perspective-correct weights.
                    double q[3], qs = 0;
                    // w / z varies linearly across the screen, so qs is the interpolated 1 / z.
                    // Halfway between corners at z = 2 and z = 4, qs is 0.25 + 0.125 = 0.375, so z
                    // is 2.67 and the weights are 2/3 and 1/3.
                    for (int k = 0; k < 3; ++k)
                        qs += q[k] = w[k] / screen[k].z;
                    for (int k = 0; k < 3; ++k)
                        q[k] /= qs;
                    double z = 1 / qs;
                    size_t at = size_t(y) * width + x;
                    // Pixels on a shared edge pass the weight test for both faces, which leaves no
                    // gaps; at equal depth the face drawn first stays.
                    if (z >= depth[at]) continue;
                    depth[at] = float(z);
                    P3 n = normal[0] * q[0] + normal[1] * q[1] + normal[2] * q[2];
                    P3 d = view[0] * q[0] + view[1] * q[1] + view[2] * q[2];
                    n = n * (1 / std::sqrt(dot(n, n)));
                    d = d * (1 / std::sqrt(dot(d, d)));
                    // The z axis mirrored about the normal. For n = (0, 0, -1) this is (0, 0, 1),
                    // so the highlight peaks where the view ray runs straight ahead.
                    P3 r{2 * n.z * n.x, 2 * n.z * n.y, 2 * n.z * n.z - 1};
                    double h = std::pow(std::max(dot(r, d), 0.0), 50);
                    // Apart from the highlight, a surface facing the camera (n.z = -1) gets 1.0
                    // and one seen edge-on (n.z = 0) gets 0.2.
                    double intensity = h + 0.2 - 0.8 * n.z, texel = 1;
                    // A textured object must have filled uvs, one per vertex; mapFront does this
                    // for the buttons and the display.
                    if (tex != textures.end()) {
                        double u = 0, v = 0;
                        for (int k = 0; k < 3; ++k) {
                            u += q[k] * m.uvs[m.faces[fi][k]].u;
                            v += q[k] * m.uvs[m.faces[fi][k]].v;
                        }
                        texel = sample(tex->second, float(u), float(v));
                    }
                    // The clamp comes before the conversion because highlights push the value
                    // above 1, and 255 times that would not fit a byte.
                    uint8_t g = uint8_t(std::clamp(intensity * texel, 0.0, 1.0) * 255);
                    rgba[4 * at] = rgba[4 * at + 1] = rgba[4 * at + 2] = g;
                }
        }
    }
    std::string error;
    if (!pngWriteRgba(argv[1], rgba.data(), width, height, error)) {
        std::fprintf(stderr, "model-preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
