/*
 * Checks the level's marks and small visual parts, mostly by setting their fields directly and
 * reading the result back. Two recording classes stand in for game code: a walker that notes where
 * it was sent, and a trigger that counts its arrivals. Objects makes the scene objects at given
 * positions and destroys those still alive at the end of the test. The arrival trigger and the
 * icon flash need RunFrames to move on, while the comparer, the colours and the quad are asked
 * directly.
 */
#include "Game/AI/IActor.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Effects/IconFlash.h"
#include "Game/Interface/QuadGeometry.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ArrivalTrigger.h"
#include "Game/World/BlueSpotMarker.h"
#include "Game/World/CountSetting.h"
#include "Game/World/PatrolRoute.h"
#include "Game/World/UnitDistanceComparer.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

// The level's marks: the arrival trigger and its walker, the distance order, the marker colours, the
// count setting, and the picture quad's geometry.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameWorldMarkerTests
{
// Records where it was sent and stands wherever the test puts it.
class RecordingWalker : public System::Object, public M::IActor
{
    PLIMO_CLASS(RecordingWalker, System::Object)
public:
    void GoTo(Vector3 point) override
    {
        sentTo = point;
        ++sent;
    }
    // Counts the call but leaves sentTo alone, so a sentTo that matches the mark shows that the
    // walker was sent to a point.
    void GoTo(Ref<PE::Object>) override { ++sent; }
    void Interact(Ref<PE::Object>) override {}
    void Interact(Ref<PE::Object>, Ref<PE::Object>, Ref<PE::Object>) override {}
    Vector3 Position() override { return at; }

    Vector3 at;
    Vector3 sentTo;
    // Has no initializer here; the test counts from the 0 of a newly made object.
    int32_t sent;
};

// Replaces the base reaction with a count. It does not set triggered, so the test does that itself
// to show a finished trigger.
class CountingTrigger : public M::ArrivalTrigger
{
    PLIMO_CLASS(CountingTrigger, M::ArrivalTrigger)
public:
    void OnReached() override { ++reached; }
    int32_t reached;
};

struct Objects
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<PE::GameObject> At(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    ~Objects()
    {
        for (Ref<PE::GameObject> object : made)
            if (PE::Object::op_Implicit(object))
                PE::Object::DestroyImmediate(object);
    }
};

TEST(ArrivalTrigger, FiresTheFrameAfterActivateWithTheWalkerInsideAndNeverBefore)
{
    Objects objects;
    Ref<CountingTrigger> trigger = objects.At("Mark", Vector3::New(4, 0, 2))->AddComponent<CountingTrigger>();
    trigger->radius = 1.0f;
    Ref<RecordingWalker> walker = brenic::New<RecordingWalker>();
    // Half a unit from the mark at (4, 0, 2) on the ground and so within the radius of 1, though
    // about 3.04 away when the height of 3 is counted.
    walker->at = Vector3::New(4.5f, 3, 2);
    // The walker already stands within the radius, so these frames show that being near is not
    // enough without Activate.
    RunFrames(2);
    EXPECT_EQ(trigger->reached, 0) << "not activated";
    // Sends the walker to the mark's position at once; the test for arrival waits for the next
    // frame.
    trigger->Activate(Ref<M::IActor>(walker));
    EXPECT_EQ(walker->sent, 1);
    EXPECT_FLOAT_EQ(walker->sentTo.x, 4.0f);
    EXPECT_EQ(trigger->reached, 0) << "only the frame fires it";
    RunFrames(1);
    EXPECT_EQ(trigger->reached, 1) << "inside, the height not counted";
    // Set by hand while the walker still stands inside, so that only this flag can keep the count
    // at 1.
    trigger->triggered = true;
    RunFrames(1);
    EXPECT_EQ(trigger->reached, 1) << "a trigger that is done tests no more";
}

TEST(UnitDistanceComparer, OrdersNearestFirstOrFarthestFirstAndTiesCompareEqual)
{
    Objects objects;
    Ref<M::NpcUnit> near = objects.At("Near", Vector3::New(1, 0, 0))->AddComponent<M::NpcUnit>();
    Ref<M::NpcUnit> far = objects.At("Far", Vector3::New(0, 0, 3))->AddComponent<M::NpcUnit>();
    // Measured from the origin, Near is 1 away, Far 3 and Tie 1. Tie is 1 away only through its
    // height, so here the height counts, unlike in the arrival trigger.
    Ref<M::NpcUnit> tie = objects.At("Tie", Vector3::New(0, 1, 0))->AddComponent<M::NpcUnit>();
    Ref<M::UnitDistanceComparer> order = brenic::New<M::UnitDistanceComparer>();
    for (int32_t farthest : {0, 1})
    {
        order->farthestFirst = farthest;
        // Swapping the arguments must flip the sign in both directions, as a sort needs, while a
        // tie stays 0 whichever order is asked for.
        const int32_t first = farthest ? 1 : -1;
        EXPECT_EQ(order->Compare(near, far), first) << "farthestFirst " << farthest;
        EXPECT_EQ(order->Compare(far, near), -first) << "farthestFirst " << farthest;
        EXPECT_EQ(order->Compare(near, tie), 0) << "farthestFirst " << farthest;
    }
}

TEST(GizmoMarker, TheColourComesThroughTheVirtualOfEachKind)
{
    Objects objects;
    Ref<PE::GameObject> owner = objects.At("Marks", Vector3::New(0, 0, 0));
    struct Case
    {
        // Held by the base type, so the colour can differ only if the call reaches the override of
        // the object's own class.
        Ref<M::GizmoMarker> marker;
        PE::Color colour;
    } cases[] = {
        {owner->AddComponent<M::GizmoMarker>(), PE::Color::get_yellow()},
        {owner->AddComponent<M::PatrolRoute>(), PE::Color::get_red()},
        {owner->AddComponent<M::BlueSpotMarker>(), PE::Color::get_blue()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(PE::Color::op_Equality(c.marker->GetGizmoColor(), c.colour)) << c.marker->GetClass()->name;
}

TEST(CountSetting, StartsAtTwentyFour)
{
    Objects objects;
    EXPECT_EQ(objects.At("Setting", Vector3::New(0, 0, 0))->AddComponent<M::CountSetting>()->value, 24);
}

TEST(QuadGeometry, CornersAndTextureCutKeepTheAspectAroundTheRectanglesMiddle)
{
    // Height 2 and aspect 0.5 give a width of 2 * 0.5 = 1. The texture cut keeps the same share of
    // the rectangle's width: half of 1, centred on 0.5, which is 0.25 to 0.75.
    Ref<M::QuadGeometry> quad = M::QuadGeometry::New(2, 0.5f, PE::Rect::New(0, 1, 1, 1));
    EXPECT_FLOAT_EQ(quad->get_Width(), 1.0f);
    EXPECT_FLOAT_EQ(quad->get_Height(), 2.0f);
    // Lower left, upper left, upper right, lower right. The texture points below follow the same
    // order, so one index serves both arrays.
    const Vector3 corners[4] = {{-0.5f, -1, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}};
    const PE::Vector2 cut[4] = {{0.25f, 0}, {0.25f, 1}, {0.75f, 1}, {0.75f, 0}};
    // Moves the stored corners themselves: z becomes 3 while x and y keep the values listed above.
    quad->Translate(Vector3::New(0, 0, 3));
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = (*quad->get_Vertices())[i];
        EXPECT_FLOAT_EQ(corner.x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(corner.y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(corner.z, 3.0f) << i;
        EXPECT_FLOAT_EQ((*quad->get_Uvs())[i].x, cut[i].x) << i;
        EXPECT_FLOAT_EQ((*quad->get_Uvs())[i].y, cut[i].y) << i;
    }
    // Two triangles over the four corners, each corner used.
    int used[4] = {};
    // Six indices over four corners. Counting them, without fixing their order, accepts either
    // diagonal as the shared edge.
    for (int32_t i = 0; i < 6; ++i)
        ++used[(*quad->get_Triangles())[i]];
    for (int count : used)
        EXPECT_GE(count, 1);
}
TEST(IconFlash, FadesAlongItsCurveByTheShareOfTimeGoneAndHidesAfterItsDuration)
{
    Objects objects;
    Ref<PE::GameObject> owner = objects.At("Icon", Vector3::New(0, 0, 0));
    Ref<M::IconFlash> flash = owner->AddComponent<M::IconFlash>();
    flash->icon = M::QuadSprite::CreateNew(owner->get_transform(), 1.0f);
    flash->duration = 0.5f;
    flash->euler = Vector3::New(0, 90, 0);
    // Two keys from 1 down to 0, both with slope -1, make a straight line, so the alpha at a share
    // t of the time is 1 - t.
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    (*keys)[0].Ctor(0, 1, -1, -1);
    (*keys)[1].Ctor(1, 0, -1, -1);
    flash->alphaCurve = PE::AnimationCurve::New(keys);
    RunFrames(1);
    flash->Show(3);
    EXPECT_TRUE(flash->get_Shown());
    EXPECT_FLOAT_EQ(flash->get_Alpha(), 1.0f) << "the curve at 0";
    EXPECT_TRUE(flash->icon->get_Visible());
    EXPECT_FLOAT_EQ((*flash->icon->get_VertexColors())[0].a, 1.0f);
    // A turn of 90 degrees about y takes the forward direction from +z to +x.
    const Vector3 ahead = flash->icon->get_transform()->get_forward();
    EXPECT_NEAR(ahead.x, 1.0f, 1e-4f) << "turned by the euler angles";
    RunFrames(2);
    // Read from the flash instead of being worked out from the frames, so the check holds for any
    // frame length. With 0.46 of 0.5 s left, t is 0.08 and the alpha 0.92.
    const float remaining = flash->get_Remaining();
    ASSERT_GT(remaining, 0.0f);
    ASSERT_LT(remaining, 0.5f);
    EXPECT_NEAR(flash->get_Alpha(), remaining / 0.5f, 1e-4f) << "1 - (1 - remaining / duration)";
    EXPECT_NEAR((*flash->icon->get_VertexColors())[0].a, remaining / 0.5f, 1e-4f) << "the icon's colour";
    EXPECT_TRUE(flash->get_Shown());
    // The limit of 200 frames keeps a flash that never ends from hanging the test; at 0.02 s a
    // frame, 0.5 s needs about 25.
    for (int i = 0; i < 200 && flash->get_Shown(); ++i)
        RunFrames(1);
    EXPECT_FALSE(flash->get_Shown());
    EXPECT_FALSE(flash->icon->get_Visible());
    EXPECT_LE(flash->get_Remaining(), 0.0f);
}
} // namespace GameWorldMarkerTests

using GameWorldMarkerTests::CountingTrigger;
using GameWorldMarkerTests::RecordingWalker;
PLIMO_DESCRIBE(RecordingWalker, kGameUnitTestImage, "GameWorldMarkerTests", "RecordingWalker")
{
    d.Implements<Marrowtide::IActor>();
    d.Field("at", &RecordingWalker::at)
        .Field("sentTo", &RecordingWalker::sentTo)
        .Field("sent", &RecordingWalker::sent);
}
PLIMO_DESCRIBE(CountingTrigger, kGameUnitTestImage, "GameWorldMarkerTests", "CountingTrigger")
{
    // Lists just the field this class adds to its base.
    d.Field("reached", &CountingTrigger::reached);
}
