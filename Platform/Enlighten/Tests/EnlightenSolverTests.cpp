/*
 * Builds lights and skies whose effect at one surface point can be worked out by hand, and
 * compares the solver's answers with those numbers. Small helpers fill the stored records. The
 * first test runs a table of lights through AddDirectLight, one at a time, at the origin. The
 * second projects a cube sky into harmonics with AddEnvironmentToSH and reads it back per normal
 * with EvaluateIrradiance, clearing the harmonics before each sky. The records point at falloff
 * tables and texels owned by the test, so those must outlive every use of them.
 */
#include "Platform/Enlighten/EnlightenLights.h"
#include "Platform/Enlighten/EnlightenSolver.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// What reaches a surface point in the kit's solve: each light by its record (facing, falloff table,
// spot cone, range), and the sky through its second-order harmonics.

namespace
{
Enlighten::InputLightFalloffTable MakeTable()
{
    // Distinct falloff values, brighter nearer, so that a wrong sample shows.
    Enlighten::InputLightFalloffTable table;
    // Sample 0 is the farthest one, so a rising index means a shorter distance: sample 5 holds 0.1
    // + 5 * 0.05 = 0.35 and sample 6 holds 0.4.
    for (int i = 0; i < Enlighten::kFalloffSampleCount; ++i)
        table.samples[i] = 0.1f + 0.05f * float(i);
    return table;
}

Enlighten::StoredLight Directional(float dx, float dy, float dz)
{
    Enlighten::StoredLight light;
    // Clears the whole record, so that no field the helper leaves unset holds a random value. The
    // cast to void* states that writing over the object's raw bytes is intended.
    std::memset(static_cast<void*>(&light), 0, sizeof(light));
    light.type = Enlighten::kLightDirectional;
    light.directional.type = Enlighten::kLightDirectional;
    const float direction[4] = {dx, dy, dz, 0};
    const float colour[4] = {2, 1, 0.5f, 1};
    std::memcpy(light.directional.direction, direction, sizeof(direction));
    std::memcpy(light.directional.colour, colour, sizeof(colour));
    return light;
}

// The tests light the origin, so height is also the distance to the light. A negative height puts
// it below a surface that faces up.
Enlighten::StoredLight Point(float height, float range, const Enlighten::InputLightFalloffTable* table)
{
    Enlighten::StoredLight light;
    std::memset(static_cast<void*>(&light), 0, sizeof(light));
    light.type = Enlighten::kLightPoint;
    const float position[4] = {0, height, 0, 1};
    const float colour[4] = {1, 1, 1, 1};
    std::memcpy(light.point.position, position, sizeof(position));
    std::memcpy(light.point.colour, colour, sizeof(colour));
    light.point.range = range;
    // Only the address is kept, so the table must live as long as the light. With null, the tests
    // expect full strength anywhere inside the range.
    light.point.falloff = table;
    return light;
}

// A spot 1 unit above the origin, pointing along the given direction, 60 degrees wide with a 30
// degree inner cone.
Enlighten::StoredLight Spot(float dx, float dy, float dz)
{
    Enlighten::StoredLight light;
    std::memset(static_cast<void*>(&light), 0, sizeof(light));
    light.type = Enlighten::kLightSpot;
    const float position[4] = {0, 1, 0, 1};
    const float direction[4] = {dx, dy, dz, 0};
    const float colour[4] = {1, 1, 1, 1};
    std::memcpy(light.spot.position, position, sizeof(position));
    std::memcpy(light.spot.direction, direction, sizeof(direction));
    std::memcpy(light.spot.colour, colour, sizeof(colour));
    light.spot.range = 10;
    // Both angles are full widths. The cone therefore ends 30 degrees off the axis and the inner
    // cone 15 degrees off it, which are the limits the test's cases are chosen around.
    light.spot.spotAngle = float(M_PI) / 3.0f;
    light.spot.innerConeAngle = float(M_PI) / 6.0f;
    return light;
}

TEST(EnlightenSolver, EachLightReachesAPointByItsFacingFalloffAndCone)
{
    const Enlighten::InputLightFalloffTable table = MakeTable();
    const float up[3] = {0, 1, 0};
    const float down[3] = {0, -1, 0};
    // A unit vector, as 0.75 + 0.25 = 1. Its cosine with the vertical is 0.5, so the sun's {2, 1,
    // 0.5} becomes {1, 0.5, 0.25}.
    const float tilted[3] = {std::sqrt(0.75f), 0.5f, 0}; // 60 degrees off the vertical
    const float origin[3] = {0, 0, 0};
    // The angle the spot's axis makes with the way down to the origin.
    auto spotAt = [](float degrees) {
        // At 0 degrees the axis is (0, -1, 0), straight from the spot to the origin. The angle
        // given is thus the one compared with the half cones: 10 is inside 15, 20 lies between 15
        // and 30, and 31 is outside.
        const float a = degrees * float(M_PI) / 180.0f;
        return Spot(std::sin(a), -std::cos(a), 0);
    };
    // The fade between the cones is linear in the cosine, not in the angle: (0.9397 - 0.8660) /
    // (0.9659 - 0.8660) gives about 0.737 at 20 degrees.
    const float between = float((std::cos(M_PI * 20 / 180) - std::cos(M_PI / 6)) / (std::cos(M_PI / 12) - std::cos(M_PI / 6)));
    struct Case
    {
        const char* what;
        Enlighten::StoredLight light;
        const float* normal;
        float expected[3];
    };
    // The point cases set the height to a wanted ratio times the range of 4. Between samples 5 and
    // 6 the result is (0.35 + 0.4) / 2 = 0.375. Past sample 0 the falloff runs on to 0 at the full
    // range, so halfway there it is 0.1 / 2 = 0.05.
    const Case cases[] = {
        {"sun straight down", Directional(0, -1, 0), up, {2, 1, 0.5f}},
        {"sun at 60 degrees", Directional(0, -1, 0), tilted, {1, 0.5f, 0.25f}},
        {"sun from behind", Directional(0, -1, 0), down, {0, 0, 0}},
        {"sun of unnormalised direction", Directional(0, -4, 0), up, {2, 1, 0.5f}},
        // Distance over range at a sample gives the sample; halfway between two, their mean.
        {"point at a sample",
         Point(Enlighten::kFalloffSampleDistances[5] * 4, 4, &table),
         up,
         {0.35f, 0.35f, 0.35f}},
        {"point between samples",
         Point((Enlighten::kFalloffSampleDistances[5] + Enlighten::kFalloffSampleDistances[6]) * 2, 4,
               &table),
         up,
         {0.375f, 0.375f, 0.375f}},
        {"point past the far sample",
         Point((1 + Enlighten::kFalloffSampleDistances[0]) * 2, 4, &table),
         up,
         {0.05f, 0.05f, 0.05f}},
        {"point beyond its range", Point(4.5f, 4, &table), up, {0, 0, 0}},
        {"point without a table", Point(3, 4, nullptr), up, {1, 1, 1}},
        {"point under the surface", Point(-1, 4, nullptr), up, {0, 0, 0}},
        {"spot inside its inner cone", spotAt(10), up, {1, 1, 1}},
        {"spot between its cones", spotAt(20), up, {between, between, between}},
        {"spot outside its cone", spotAt(31), up, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Starts at zero for each case, so that nothing carries over from the light before.
        float rgb[3] = {0, 0, 0};
        Enlighten::AddDirectLight(c.light, origin, c.normal, rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.expected[i], rgb[i], 1e-5f) << c.what << " channel " << i;
    }
    // The ends are exact, hence no tolerance: at the full range the result is 0 although the
    // farthest sample holds 0.1.
    EXPECT_EQ(0.0f, Enlighten::EvaluateFalloff(&table, 1.0f));
    EXPECT_EQ(1.0f, Enlighten::EvaluateFalloff(&table, 0.0f));
}

// An 8 x 8 sky of the given colour per face (+X, -X, +Y, -Y, +Z, -Z).
std::vector<float> Sky(const float (&faces)[6][3])
{
    std::vector<float> values;
    // Faces follow one another, each with 8 * 8 = 64 equal texels of four floats, which makes 6 *
    // 64 * 4 = 1536 floats in all.
    for (int face = 0; face < 6; ++face)
        for (int t = 0; t < 64; ++t)
            values.insert(values.end(), {faces[face][0], faces[face][1], faces[face][2], 1.0f});
    return values;
}

TEST(EnlightenSolver, TheSkyLightsEachNormalByTheHemisphereItFaces)
{
    // The three channels differ, so that a mix-up between them shows.
    const float grey[6][3] = {{0.25f, 0.5f, 1}, {0.25f, 0.5f, 1}, {0.25f, 0.5f, 1},
                              {0.25f, 0.5f, 1}, {0.25f, 0.5f, 1}, {0.25f, 0.5f, 1}};
    std::vector<float> values = Sky(grey);
    // Holds a bare pointer into values, so it must not be used once values is assigned again.
    Enlighten::StoredEnvironment uniform = {8, values.data()};
    float sh[Enlighten::kShFloats];
    Enlighten::ClearSH(sh);
    Enlighten::AddEnvironmentToSH(sh, uniform, 1.0f);
    // The last normal is a diagonal of unit length, which brings in the harmonics that mix axes.
    const float normals[][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0.577350f, 0.577350f, -0.577350f}};
    for (const auto& n : normals)
    {
        float rgb[3];
        Enlighten::EvaluateIrradiance(sh, n, rgb);
        EXPECT_NEAR(0.25f, rgb[0], 1e-4f) << "a uniform sky gives its radiance everywhere";
        EXPECT_NEAR(0.5f, rgb[1], 1e-4f);
        EXPECT_NEAR(1.0f, rgb[2], 1e-4f);
    }

    // Only the face above is lit: a floor sees most of it, a wall some, a ceiling none.
    const float above[6][3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    values = Sky(above);
    // Made only after values has its new contents, since the assignment may replace the storage.
    Enlighten::StoredEnvironment top = {8, values.data()};
    Enlighten::ClearSH(sh);
    // At scale 2 a sky lit on all six faces would give 2, which is the bound the floor is held
    // under below.
    Enlighten::AddEnvironmentToSH(sh, top, 2.0f);
    float floor[3], wall[3], ceiling[3];
    const float n[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}};
    Enlighten::EvaluateIrradiance(sh, n[0], floor);
    Enlighten::EvaluateIrradiance(sh, n[1], wall);
    Enlighten::EvaluateIrradiance(sh, n[2], ceiling);
    EXPECT_GT(floor[0], 2.0f * wall[0]);
    EXPECT_GT(wall[0], 0.05f);
    EXPECT_LT(ceiling[0], 0.05f);
    EXPECT_GE(ceiling[0], 0.0f) << "ringing is cut at zero";
    EXPECT_LT(floor[0], 2.0f) << "a sixth of the sky cannot give all of it";
}
} // namespace
