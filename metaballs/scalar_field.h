// A scalar field over grid space: the interface the marching-cubes polygoniser works against.
// This is the program's only class hierarchy.
#pragma once

#include "platform/gfx/math.h"

class ScalarField {
  public:
    // The field value at a point.
    virtual float value(const Vec3& point) const = 0;
    // The unit surface normal at a point (pointing towards falling values).
    virtual Vec3 normal(const Vec3& point) const = 0;

  protected:
    ~ScalarField() = default; // fields are never destroyed through the interface
};
