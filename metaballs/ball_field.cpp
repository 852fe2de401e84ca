#include "metaballs/ball_field.h"

#include <cmath>
#include <cstdlib>
#include <limits>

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
