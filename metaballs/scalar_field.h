// A scalar field over grid space: the interface the marching-cubes polygoniser works against.
// This is the program's only class hierarchy.
#pragma once

#include <cstdint>

#include "platform/gfx/math.h"

class ScalarField {
  public:
    // The field value at a point.
    virtual float value(const Vec3& point) const = 0;
    // The unit surface normal at a point (pointing towards falling values).
    virtual Vec3 normal(const Vec3& point) const = 0;

    // The same for `count` points (x[i], y[i], z[i]) at once, each bit for bit what value() or
    // normal() gives at that point. The polygoniser asks for whole slices and batches of edges
    // this way; a field may compute several points at a time, the default asks point by point.
    virtual void values(const float* x, const float* y, const float* z, int32_t count,
                        float* out) const;
    virtual void normals(const float* x, const float* y, const float* z, int32_t count,
                         Vec3* out) const;

  protected:
    ~ScalarField() = default; // fields are never destroyed through the interface
};

inline void ScalarField::values(const float* x, const float* y, const float* z, int32_t count,
                                float* out) const {
    for (int32_t i = 0; i < count; ++i)
        out[i] = value({x[i], y[i], z[i]});
}

inline void ScalarField::normals(const float* x, const float* y, const float* z, int32_t count,
                                 Vec3* out) const {
    for (int32_t i = 0; i < count; ++i)
        out[i] = normal({x[i], y[i], z[i]});
}
