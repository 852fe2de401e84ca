#include "metaballs/ball_field.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "metaballs/float4.h"
#include "metaballs/growable.h"

BallField::~BallField() {
    std::free(sources);
}

void BallField::append(const BallSource& source) {
    sources = reallocateArray(sources, size_t(count) + 1);
    sources[count] = source;
    ++count;
}

// The innermost operation of the polygoniser: one division per source and nothing else costly.
float BallField::value(const Vec3& point) const {
    float sum = 0.0f;
    for (int32_t k = 0; k < count; ++k) {
        const BallSource& s = sources[k];
        float dx = point.x - s.centre.x, dy = point.y - s.centre.y, dz = point.z - s.centre.z;
        sum += s.weight / (dx * dx + dy * dy + dz * dz);
    }
    return sum;
}

Vec3 BallField::normal(const Vec3& point) const {
    Vec3 sum{0.0f, 0.0f, 0.0f};
    for (int32_t k = 0; k < count; ++k) {
        const BallSource& s = sources[k];
        float dx = point.x - s.centre.x, dy = point.y - s.centre.y, dz = point.z - s.centre.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        float f = 2.0f * s.weight / (d2 * d2);
        sum.x += dx * f;
        sum.y += dy * f;
        sum.z += dz * f;
    }
    // normalise has no guard: a zero length gives 0 x infinity, a point on a centre infinities.
    float length2 = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
    if (!(length2 > 0.0f && length2 <= std::numeric_limits<float>::max())) return fallbackNormal;
    return normalise(sum);
}

// Eight points at a time (two groups of four, so that one group's divisions overlap the
// other's), each lane the expression of `value` term by term in list order; the points left
// over go through `value` itself.
void BallField::values(const float* x, const float* y, const float* z, int32_t n,
                       float* out) const {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const Float4 ax = loadFloat4(x + i), ay = loadFloat4(y + i), az = loadFloat4(z + i);
        const Float4 bx = loadFloat4(x + i + 4), by = loadFloat4(y + i + 4),
                     bz = loadFloat4(z + i + 4);
        Float4 a = {0.0f, 0.0f, 0.0f, 0.0f}, b = a;
        for (int32_t k = 0; k < count; ++k) {
            const BallSource& s = sources[k];
            const Float4 adx = ax - s.centre.x, ady = ay - s.centre.y, adz = az - s.centre.z;
            const Float4 bdx = bx - s.centre.x, bdy = by - s.centre.y, bdz = bz - s.centre.z;
            a += s.weight / (adx * adx + ady * ady + adz * adz);
            b += s.weight / (bdx * bdx + bdy * bdy + bdz * bdz);
        }
        storeFloat4(out + i, a);
        storeFloat4(out + i + 4, b);
    }
    for (; i < n; ++i)
        out[i] = value({x[i], y[i], z[i]});
}

// As `normal`, four points at a time: the same sums, the same guard, normalise's rounding
// (r = 1 / sqrt(length2), then each component times r).
void BallField::normals(const float* x, const float* y, const float* z, int32_t n,
                        Vec3* out) const {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Float4 px = loadFloat4(x + i), py = loadFloat4(y + i), pz = loadFloat4(z + i);
        Float4 sx = {0.0f, 0.0f, 0.0f, 0.0f}, sy = sx, sz = sx;
        for (int32_t k = 0; k < count; ++k) {
            const BallSource& s = sources[k];
            const Float4 dx = px - s.centre.x, dy = py - s.centre.y, dz = pz - s.centre.z;
            const Float4 d2 = dx * dx + dy * dy + dz * dz;
            const Float4 f = 2.0f * s.weight / (d2 * d2);
            sx += dx * f;
            sy += dy * f;
            sz += dz * f;
        }
        const Float4 length2 = sx * sx + sy * sy + sz * sz;
        const Int4 directed = (length2 > 0.0f) & (length2 <= std::numeric_limits<float>::max());
        const Float4 r = 1.0f / sqrtFloat4(length2);
        const Float4 nx = sx * r, ny = sy * r, nz = sz * r;
        for (int lane = 0; lane < 4; ++lane)
            out[i + lane] = directed[lane] ? Vec3{nx[lane], ny[lane], nz[lane]} : fallbackNormal;
    }
    for (; i < n; ++i)
        out[i] = normal({x[i], y[i], z[i]});
}
