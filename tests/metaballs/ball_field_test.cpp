/*
 * Tests the field the metaball surface is drawn from: each source adds its weight divided by the
 * squared distance to its centre. Every test fills a BallField through append and then reads it
 * back point by point with value and normal, or in batches with values and normals. Expected
 * results come from hand-picked geometry, a separate sum in doubles and finite differences. The
 * batch test instead takes the point-by-point calls as its reference, so it relies on the earlier
 * tests for their correctness.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "metaballs/ball_field.h"
#include "tests/metaballs/mesh_checks.h"

namespace {

TEST(BallField, OneSourceReachesOneAtItsRadiusWithTheNormalPointingOut) {
    BallField field;
    // The weight is the square of the radius at which a lone ball reaches 1: 0.49 / (0.7 * 0.7) =
    // 1.
    field.append({{0, 0, 0}, 0.49f});
    // Each direction has unit length (0.36 + 0.64 = 1 for the slanted ones), so p lies 0.7 from
    // the centre and the expected normal is d itself.
    const Vec3 directions[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}, {0, 0.8f, -0.6f}};
    for (Vec3 d : directions) {
        Vec3 p{0.7f * d.x, 0.7f * d.y, 0.7f * d.z};
        EXPECT_NEAR(field.value(p), 1.0f, 1e-6f) << d.x << " " << d.y << " " << d.z;
        Vec3 n = field.normal(p);
        EXPECT_NEAR(n.x, d.x, 1e-6f);
        EXPECT_NEAR(n.y, d.y, 1e-6f);
        EXPECT_NEAR(n.z, d.z, 1e-6f);
    }
}

TEST(BallField, NoSourcesGiveZero) {
    BallField field;
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-4, 4, -4}})
        EXPECT_EQ(field.value(p), 0.0f);
}

TEST(BallField, AppendKeepsEarlierSourcesInOrder) {
    BallField field;
    const BallSource sources[] = {
        {{0, 0, 0}, 0.49f}, {{1, 0, 0}, 1.44f}, {{0, 1, 0}, 1.96f}, {{-2, 3, 0.5f}, 0.25f}};
    for (int n = 0; n < 4; ++n) {
        field.append(sources[n]);
        // Fatal on a mismatch, because the loop below reads n + 1 entries.
        ASSERT_EQ(field.count, n + 1);
        // Every entry is read again after each append, so one that overwrote or moved an earlier
        // source is caught at the step where it happened.
        for (int k = 0; k <= n; ++k) {
            EXPECT_EQ(field.sources[k].centre.x, sources[k].centre.x);
            EXPECT_EQ(field.sources[k].centre.y, sources[k].centre.y);
            EXPECT_EQ(field.sources[k].centre.z, sources[k].centre.z);
            EXPECT_EQ(field.sources[k].weight, sources[k].weight);
        }
    }
}

// The value sums the balls; the normal is the negated gradient of the value, normalised.
TEST(BallField, ValueSumsTheBallsAndTheNormalIsTheNegatedGradient) {
    BallField field;
    field.append({{0, 0, 0}, 0.49f});
    field.append({{1, 0, 0}, 1.44f});
    field.append({{0, 1, 0}, 1.96f});
    const Vec3 points[] = {
        {0.3f, -1.2f, 0.8f}, {2.0f, 1.5f, -0.4f}, {-1.7f, 0.2f, 1.1f}, {0.5f, 0.5f, 1.9f}};
    for (Vec3 p : points) {
        double sum = 0;
        for (int k = 0; k < field.count; ++k) {
            Vec3 d = sub(p, field.sources[k].centre);
            sum += field.sources[k].weight / dot(d, d);
        }
        // The tolerance scales with the sum, since value() rounds to float while the reference is
        // summed in doubles.
        EXPECT_NEAR(field.value(p), sum, 1e-5 * sum);

        const float h = 1e-3f;
        auto at = [&](float dx, float dy, float dz) {
            return double(field.value({p.x + dx, p.y + dy, p.z + dz}));
        };
        // Central differences taken as minus side less plus side, which negates the gradient
        // already. The division by 2h is left out because dividing by len below removes any common
        // scale.
        Vec3 g{float(at(-h, 0, 0) - at(h, 0, 0)), float(at(0, -h, 0) - at(0, h, 0)),
               float(at(0, 0, -h) - at(0, 0, h))};
        double len = length(g);
        Vec3 n = field.normal(p);
        EXPECT_NEAR(length(n), 1.0, 1e-6);
        EXPECT_NEAR(n.x, g.x / len, 2e-3);
        EXPECT_NEAR(n.y, g.y / len, 2e-3);
        EXPECT_NEAR(n.z, g.z / len, 2e-3);
    }
}

// Where the gradient has no direction the normal is the fallback, never NaN.
TEST(BallField, NormalWithoutDirectionFallsBackToAUnitVector) {
    BallField balanced;
    // At the origin both balls are at distance 1 with weight 1, so their gradients are equal and
    // opposite and cancel.
    balanced.append({{-1, 0, 0}, 1.0f});
    balanced.append({{1, 0, 0}, 1.0f});
    BallField empty;
    BallField single;
    // The query point equals this centre, so the squared distance is 0 and the offset gives no
    // direction.
    single.append({{0.5f, 0.5f, 0.5f}, 0.49f});
    struct Case {
        const char* name;
        const BallField& field;
        Vec3 point;
    } cases[] = {
        {"midway between equal balls", balanced, {0, 0, 0}},
        {"no sources", empty, {1, 2, 3}},
        {"exactly on a centre", single, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        Vec3 n = c.field.normal(c.point);
        EXPECT_EQ(n.x, BallField::fallbackNormal.x) << c.name;
        EXPECT_EQ(n.y, BallField::fallbackNormal.y) << c.name;
        EXPECT_EQ(n.z, BallField::fallbackNormal.z) << c.name;
    }
    EXPECT_EQ(length(BallField::fallbackNormal), 1.0);
}

// The batch calls the polygoniser uses give bit for bit what value() and normal() give point by
// point, for every batch length (whole groups of lanes and the points left over) and at the
// points without a gradient direction.
TEST(BallField, BatchesGiveExactlyThePointByPointResults) {
    BallField field;
    field.append({{0.3f, -0.2f, 0.1f}, 0.49f});
    field.append({{1.1f, 0.4f, -0.6f}, 1.44f});
    field.append({{-0.5f, 1.2f, 0.7f}, 1.96f});
    BallField balanced;
    balanced.append({{-1, 0, 0}, 1.0f});
    balanced.append({{1, 0, 0}, 1.0f});
    std::vector<float> x, y, z;
    for (int i = 0; i < 37; ++i) {
        x.push_back(-4.0f + 0.217f * float(i));
        // i * i is reduced modulo 37 before scaling, which scatters y so the points do not lie on
        // one line: i = 7 gives 49 % 37 = 12 and y = 3 - 1.932 = 1.068.
        y.push_back(3.0f - 0.161f * float(i * i % 37));
        z.push_back(0.05f * float(i) - 0.9f);
    }
    // Exactly on a centre, in the middle of a group of lanes.
    x[5] = 1.1f, y[5] = 0.4f, z[5] = -0.6f;
    for (const BallField* f : {&field, &balanced}) {
        // Copies per field, so moving point 9 for the balanced pair leaves the shared points as
        // they were.
        std::vector<float> xs = x, ys = y, zs = z;
        if (f == &balanced) xs[9] = ys[9] = zs[9] = 0.0f; // midway: no direction
        for (int n = 0; n <= int(xs.size()); ++n) {
            SCOPED_TRACE(n);
            // One slot more than the batch holds a marker that must survive the call; it also
            // keeps the arrays non-empty when n is 0.
            std::vector<float> values(size_t(n) + 1, -1.0f);
            std::vector<Vec3> normals(size_t(n) + 1, Vec3{-1, -1, -1});
            f->values(xs.data(), ys.data(), zs.data(), n, values.data());
            f->normals(xs.data(), ys.data(), zs.data(), n, normals.data());
            for (int i = 0; i < n; ++i) {
                const float v = f->value({xs[i], ys[i], zs[i]});
                const Vec3 normal = f->normal({xs[i], ys[i], zs[i]});
                // Comparing bytes is stricter than ==: 0 and -0 differ, and a NaN would match only
                // the same bit pattern.
                EXPECT_EQ(std::memcmp(&values[i], &v, sizeof v), 0) << "value " << i;
                EXPECT_EQ(std::memcmp(&normals[i], &normal, sizeof normal), 0) << "normal " << i;
            }
            EXPECT_EQ(values[size_t(n)], -1.0f) << "written past the batch";
            EXPECT_EQ(normals[size_t(n)].x, -1.0f) << "written past the batch";
        }
    }
}

} // namespace
