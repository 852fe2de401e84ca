// The ball field: a sum of point sources whose strength falls off with the inverse square of the
// distance. The metaballs are where it takes the value 1; inside them it is greater.
#pragma once

#include <cstdint>

#include "metaballs/scalar_field.h"

struct BallSource {
    Vec3 centre;  // grid space
    float weight; // the squared radius at which this ball alone reaches the value 1
};
static_assert(sizeof(BallSource) == 16);

class BallField final : public ScalarField {
  public:
    BallField() = default;
    ~BallField();
    BallField(const BallField&) = delete;
    BallField& operator=(const BallField&) = delete;

    // Sum of weight / squared distance over the sources, in list order; 0 without sources.
    float value(const Vec3& point) const override;
    // The normalised negated gradient of `value`: away from the centres, out of the surface.
    // Where the gradient vanishes (between balls pulling equally, or exactly on a centre) it has
    // no direction; the normal is then `fallbackNormal` so that no vertex carries NaN.
    Vec3 normal(const Vec3& point) const override;
    // Both several points at a time with vector instructions, bit for bit as above.
    void values(const float* x, const float* y, const float* z, int32_t n,
                float* out) const override;
    void normals(const float* x, const float* y, const float* z, int32_t n,
                 Vec3* out) const override;
    // Enlarges the array to exactly count + 1 sources and copies the source to the end.
    void append(const BallSource& source);

    BallSource* sources = nullptr; // owned, `count` elements
    int32_t count = 0;

    // Faces the viewer of the metaball pass (view space looks along +z).
    static constexpr Vec3 fallbackNormal{0.0f, 0.0f, -1.0f};
};
