/*
 * Checks that a play area clamps points and reports touched edges in its own turned space rather
 * than along the world's axes. A fixture places one area of 20 by 10 units, and the tests compare
 * world points against limits worked out from its centre. The first test turns the area as well;
 * the second keeps it straight and varies the margin.
 */
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/PlayArea.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"

#include <gtest/gtest.h>

// The camera's rectangle: clamping keeps the local height, edges with a margin, a turned area.

using brenic::Ref;
using Marrowtide::AreaEdges;
using Marrowtide::PlayArea;
namespace PE = PlimoEngine;

namespace GamePlayAreaTests
{
struct Area
{
    Ref<PE::GameObject> object;
    Ref<PlayArea> area;
    // Unturned, the area spans x 90 to 110 and z 195 to 205 around its centre. The position's
    // height of 5 differs from most of the points tested, so a clamp that moved them to the area's
    // height would show.
    explicit Area(float yTurn)
    {
        object = NewObject("Area");
        object->get_transform()->set_position(PE::Vector3::New(100, 5, 200));
        object->get_transform()->set_rotation(PE::Quaternion::Euler(0, yTurn, 0));
        area = object->AddComponent<PlayArea>();
        area->width = 20;
        area->depth = 10;
    }
    // Destroying at once ends the area with its scope, before a following one is made.
    ~Area() { PE::Object::DestroyImmediate(object); }
};

void ExpectNear(PE::Vector3 actual, PE::Vector3 expected, const char* what)
{
    // The tolerance absorbs the rounding of turning a point into local space and back.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(PlayArea, ClampsIntoTheTurnedRectangleAndKeepsTheHeight)
{
    {
        Area plain(0);
        EXPECT_EQ(plain.area->width, 20.0f);
        ExpectNear(plain.area->ClampPoint(PE::Vector3::New(103, 9, 198)), PE::Vector3::New(103, 9, 198), "inside");
        ExpectNear(plain.area->ClampPoint(PE::Vector3::New(150, -3, 100)), PE::Vector3::New(110, -3, 195), "corner");
        ExpectNear(plain.area->ClampPoint(PE::Vector3::New(110, 5, 205)), PE::Vector3::New(110, 5, 205), "on it");
    }
    // Turned a quarter: the 20 units of local x run along world z.
    Area turned(90);
    ExpectNear(turned.area->ClampPoint(PE::Vector3::New(100, 5, 250)), PE::Vector3::New(100, 5, 210), "local x");
    ExpectNear(turned.area->ClampPoint(PE::Vector3::New(130, 5, 200)), PE::Vector3::New(105, 5, 200), "local z");
    // A z of 208 lies outside the unturned span of 195 to 205, so this point stays put only if the
    // turn is taken into account.
    ExpectNear(turned.area->ClampPoint(PE::Vector3::New(104, 5, 208)), PE::Vector3::New(104, 5, 208), "inside");
}

TEST(PlayArea, EdgesCountFromTheMarginAndANegativeOneWidensTheRectangle)
{
    struct Case
    {
        float x, z, margin;
        bool maxZ, maxX, minZ, minX;
    };
    Area plain(0);
    // A margin moves each limit inwards, and reaching it exactly counts: with margin 2 the x limit
    // is 10 - 2 = 8, so 8 touches and 7.9 does not, while z = -3 meets -(5 - 2). With margin -1
    // the limits become 11 and 6.
    for (const Case& c : {Case{0, 0, 0, false, false, false, false}, Case{10, 5, 0, true, true, false, false},
                          Case{-10, -5, 0, false, false, true, true}, Case{8, 0, 2, false, true, false, false},
                          Case{7.9f, -3, 2, false, false, true, false}, Case{10, 5, -1, false, false, false, false},
                          Case{-11, 0, -1, false, false, false, true}})
    {
        const AreaEdges edges = plain.area->GetEdges(PE::Vector3::New(100 + c.x, 0, 200 + c.z), c.margin);
        EXPECT_EQ(edges.maxZ, c.maxZ) << c.x << "," << c.z << " margin " << c.margin;
        EXPECT_EQ(edges.maxX, c.maxX) << c.x << "," << c.z << " margin " << c.margin;
        EXPECT_EQ(edges.minZ, c.minZ) << c.x << "," << c.z << " margin " << c.margin;
        EXPECT_EQ(edges.minX, c.minX) << c.x << "," << c.z << " margin " << c.margin;
    }
    EXPECT_EQ(PlayArea::get_Instance(), plain.area);
}
} // namespace GamePlayAreaTests
