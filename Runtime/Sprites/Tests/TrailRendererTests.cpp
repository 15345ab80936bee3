/*
 * Exercises a trail renderer from recording points to building its ribbon, along with expiry,
 * records shared with jobs, stored data, bounds and animation. The fixture supplies the services a
 * trail needs, a clock the cases set by hand, and trails on fresh game objects. Some cases call
 * the point functions directly with times of their own, while others move an activated Transform
 * and run a bounds update, which records and expires points. Stored-data cases write older layouts
 * through mirror structs and read them into a current trail by type tree. Geometry cases compare
 * results with worked numbers or a directly built reference.
 */
#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Lighting/Lines/LineGeometry.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/Sprites/Trails/TrailGeometry.h"
#include "Runtime/Sprites/Trails/TrailPoints.h"
#include "Runtime/Sprites/Trails/TrailRenderer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The clock of the cases, in seconds. It has static storage, so the lambda given to the time
// source can read it without a capture, and it outlives any single case, which is why SetUp puts
// it back to zero.
double s_Now = 0.0;

class TrailTest : public ::testing::Test
{
protected:
    // Order matters here: the change dispatch and the update manager have to exist before the
    // class callbacks are registered again, because registration is what ties the trail class to
    // them.
    void SetUp() override
    {
        // Services that already exist are borrowed. The flag records which ones this fixture
        // created, so that TearDown destroys just those.
        m_OwnsDispatch = TransformChangeDispatch::Get() == nullptr;
        if (m_OwnsDispatch)
            TransformChangeDispatch::CreateInstance();
        m_OwnsManager = GetRendererUpdateManager() == nullptr;
        if (m_OwnsManager)
            CreateRendererUpdateManager();
        // The class was initialised before these services existed: once more with them.
        TrailRenderer::UnregisterClassCallbacks();
        TrailRenderer::RegisterClassCallbacks();
        s_Now = 0.0;
        GameTimeSource clock;
        clock.currentTime = [] { return s_Now; };
        SetGameTimeSource(clock);
        // Self-destruction of a trail goes through delayed calls, so a manager for them is made by
        // hand and installed in its slot. The cases run it themselves through m_Delayed.
        m_Delayed = static_cast<DelayedCallManager*>(
            Object::CreateObjectOfType(DelayedCallManager::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kDelayedCallManager, m_Delayed);
    }
    // Takes things down in the reverse order of need: game objects go while the managers and
    // callbacks still stand, then the delayed calls and the clock, then the class registration,
    // and last the services that registration relied on.
    void TearDown() override
    {
        // Some were destroyed by the case itself.
        for (size_t i = 0; i < m_Hosts.size(); ++i)
            if (Object::IDToPointer(m_HostIDs[i]) != nullptr)
                DestroyObjectImmediateChecked(m_Hosts[i], true);
        if (GetDelayedCallManager() != nullptr)
            Object::DestroyAndFree(m_Delayed);
        SetGameTimeSource(GameTimeSource());
        // Unregistering comes before the services are destroyed, so the class never stays tied to
        // a manager or dispatch that is gone.
        TrailRenderer::UnregisterClassCallbacks();
        if (m_OwnsManager)
            DestroyRendererUpdateManager();
        if (m_OwnsDispatch)
            TransformChangeDispatch::DestroyInstance();
    }

    // Builds a host with a Transform first and the trail second, and remembers the host for
    // TearDown. By default the host stays inactive, which suits cases that add points by hand;
    // pass true for cases that rely on Transform changes reaching the trail.
    TrailRenderer* NewTrail(bool active = false)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Hosts.push_back(host);
        // The ID is kept beside the pointer because a case may destroy the host. Looking up the ID
        // tells whether the object still exists without touching a pointer that may dangle.
        m_HostIDs.push_back(host->GetInstanceID());
        AddComponent(*host, Transform::GetClassTypeRecord());
        TrailRenderer* trail =
            static_cast<TrailRenderer*>(AddComponent(*host, TrailRenderer::GetClassTypeRecord()));
        if (active)
            host->Activate();
        return trail;
    }
    static Transform& TransformOf(TrailRenderer& trail)
    {
        return *trail.GetGameObject().QueryComponent<Transform>();
    }
    // Counts the slots of the ring, used or not. GetPointCount gives the live points, which can be
    // fewer.
    static int32_t Capacity(const TrailRenderer& trail)
    {
        return int32_t(trail.GetPointBuffer().points.size());
    }
    // Walks the points by age, with k = 0 the oldest, so the result does not depend on where the
    // ring has wrapped.
    static std::vector<float> PointXs(const TrailRenderer& trail)
    {
        std::vector<float> xs;
        for (int32_t k = 0; k < trail.GetPointCount(); ++k)
            xs.push_back(trail.GetPointPosition(k).x);
        return xs;
    }
    // One bounds update of every changed trail, as the frame runs it.
    static void UpdateBounds(AABB* scene = nullptr)
    {
        // The begin call returns job data that its caller has to free, so it is passed straight
        // on. Without a scene box the update concerns just the trails themselves.
        FreeRendererBoundsJobData(TrailRenderer::BeginBoundsUpdate(scene), kMemRenderer);
    }

    DelayedCallManager* m_Delayed = nullptr;
    std::vector<GameObject*> m_Hosts;
    std::vector<int32_t> m_HostIDs;
    bool m_OwnsDispatch = false;
    bool m_OwnsManager = false;
};

void ExpectVector(const Vector3f& got, const Vector3f& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}
} // namespace

TEST_F(TrailTest, ANewTrailStartsEmptyWithItsDefaultsAndNoProbes)
{
    TrailRenderer* trail = NewTrail();
    EXPECT_EQ(trail->GetRendererType(), Renderer::kRendererTrail);
    EXPECT_EQ(trail->GetTime(), 5.0f);
    EXPECT_EQ(trail->GetMinVertexDistance(), 0.1f);
    EXPECT_FALSE(trail->GetAutodestruct());
    EXPECT_EQ(trail->GetLightProbeUsage(), 0);
    // The shift binds tighter than the mask, so this reads bits 14 and 15 of the flags as one
    // two-bit number and expects both to be clear.
    EXPECT_EQ(trail->GetFlags() >> 14 & 3u, 0u);
    EXPECT_EQ(trail->GetPointCount(), 0);
    EXPECT_EQ(Capacity(*trail), 0);
    EXPECT_TRUE(trail->GetPointBounds().IsEmpty());
    const LineParameters& p = trail->GetParameters();
    EXPECT_EQ(p.widthMultiplier, 1.0f);
    // An assertion that stops the case, because the lines after it read key 0.
    ASSERT_EQ(p.widthCurve.GetKeyCount(), 1);
    EXPECT_EQ(p.widthCurve.GetKey(0).time, 0.0f);
    EXPECT_EQ(p.widthCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(p.widthCurve.GetPreInfinity(), 2);
    EXPECT_EQ(p.widthCurve.GetPostInfinity(), 2);
    EXPECT_EQ(p.colorGradient.GetColorKeyCount(), 2);
    EXPECT_EQ(p.numCornerVertices + p.numCapVertices + p.alignment + p.textureMode, 0);
    EXPECT_FALSE(p.generateLightingData);
}

// A point is kept when its distance from the newest recorded point is greater than the minimum;
// equality is not enough. The very first point has nothing to be measured from and is taken as it
// is.
TEST_F(TrailTest, PointsAreRecordedOnlyStrictlyFartherThanTheMinimumDistance)
{
    struct Case
    {
        const char* what;
        float minDistance;
        std::vector<float> xs;
        std::vector<float> kept;
    };
    // In the fourth row 0.3 is refused, being within 0.5 of 0. The next distance is still taken
    // from 0 and not from the refused point, so 0.6 passes. In the last row the distance is 0,
    // which is not greater than a minimum of 0, so standing still adds nothing.
    const Case cases[] = {
        {"first point without a test", 0.5f, {3.0f}, {3.0f}},
        {"at the distance exactly", 0.5f, {0.0f, 0.5f}, {0.0f}},
        {"just past it", 0.5f, {0.0f, 0.5001f}, {0.0f, 0.5001f}},
        {"measured from the newest", 0.5f, {0.0f, 0.3f, 0.6f}, {0.0f, 0.6f}},
        {"no distance, no move", 0.0f, {1.0f, 1.0f, 1.0f}, {1.0f}},
    };
    for (const Case& c : cases)
    {
        // A new trail for each row, so that no earlier point influences the distance test.
        TrailRenderer* trail = NewTrail();
        trail->SetMinVertexDistance(c.minDistance);
        for (float x : c.xs)
            trail->AddPoint(Vector3f(x, 0, 0), 0.0f);
        EXPECT_EQ(PointXs(*trail), c.kept) << c.what;
    }
}

// Uses the default lifetime of 5 seconds. The point of time 1 has age 5 at 6.0 and stays, then
// goes at 6.0001; the point of time 2 has age 5.5 at 7.5 and goes too.
TEST_F(TrailTest, PointsLiveExactlyTheirTimeAndArmTheTrail)
{
    TrailRenderer* trail = NewTrail();
    trail->AddPoint(Vector3f(0, 0, 0), 1.0f);
    trail->AddPoint(Vector3f(1, 0, 0), 2.0f);
    // Adding points does not arm a trail. Arming happens in the expiry pass, when that pass finds
    // points still alive.
    EXPECT_FALSE(trail->IsArmed());
    trail->RemoveExpiredPoints(6.0f, false, false);
    EXPECT_EQ(trail->GetPointCount(), 2) << "a point exactly m_Time old still lives";
    EXPECT_TRUE(trail->IsArmed());
    trail->RemoveExpiredPoints(6.0001f, false, false);
    EXPECT_EQ(PointXs(*trail), std::vector<float>{1.0f});
    trail->RemoveExpiredPoints(7.5f, false, false);
    EXPECT_EQ(trail->GetPointCount(), 0);

    // With no lifetime a point goes as soon as the clock has moved past it.
    TrailRenderer* instant = NewTrail();
    // With a lifetime of 0 the same strict comparison applies: at 3.0 the age is 0 and the point
    // stays, at 3.0001 it has to go.
    instant->SetTime(0.0f);
    instant->AddPoint(Vector3f(0, 0, 0), 3.0f);
    instant->RemoveExpiredPoints(3.0f, false, false);
    EXPECT_EQ(instant->GetPointCount(), 1);
    instant->RemoveExpiredPoints(3.0001f, false, false);
    EXPECT_EQ(instant->GetPointCount(), 0);
}

// Destruction needs all four conditions at once: the trail is set to destroy itself, it was armed
// by an earlier pass with a live point, the caller allows destruction, and the game is playing.
// Each row after the first takes one of them away.
TEST_F(TrailTest, AnArmedEmptiedTrailDestroysItsGameObjectOnlyWhenAllowedAndPlaying)
{
    struct Case
    {
        const char* what;
        bool autodestruct, armed, allowDestroy, playing, destroyed;
    };
    const Case cases[] = {
        {"armed, allowed and playing", true, true, true, true, true},
        {"outside play", true, true, true, false, false},
        {"from a job", true, true, false, true, false},
        {"never held a live point", true, false, true, true, false},
        {"not set to destroy", false, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        TrailRenderer* trail = NewTrail();
        // Taken before anything can be destroyed. After the delayed calls have run, the trail
        // pointer may be dead and the ID is the one thing left to ask with.
        const int32_t hostID = trail->GetGameObject().GetInstanceID();
        trail->SetAutodestruct(c.autodestruct);
        trail->SetTime(1.0f);
        trail->AddPoint(Vector3f(0, 0, 0), 0.0f);
        // At 0.5 the point is half a second old out of 1, so this pass finds it alive and arms the
        // trail. Skipping it means the next pass at 2.0 sees the point already expired, and the
        // trail empties without ever being armed.
        if (c.armed)
            trail->RemoveExpiredPoints(0.5f, false, false);
        trail->RemoveExpiredPoints(2.0f, c.allowDestroy, c.playing);
        // Still there until the next pass of delayed calls.
        EXPECT_NE(Object::IDToPointer(hostID), nullptr) << c.what;
        // The expiry pass merely queues the destruction; this run of the delayed calls carries it
        // out. The check before it makes sure the object is not destroyed inside the pass, while
        // its own trail is still executing.
        m_Delayed->Update(kRunDynamicFrameRate);
        EXPECT_EQ(Object::IDToPointer(hostID) == nullptr, c.destroyed) << c.what;
    }
}

// Storage grows by a single slot and only when no slot is free. Expired points free their slots
// for reuse, so a steady rate of points leads to a steady capacity.
TEST_F(TrailTest, TheRingGrowsOneSlotWhenFullAndLaysItsPointsOutInOrder)
{
    TrailRenderer* trail = NewTrail();
    trail->SetMinVertexDistance(0.0f);
    trail->SetTime(2.5f);
    // One point a second lives 2.5 s: three live at once after the start, so the ring settles at 3.
    std::vector<int32_t> capacities;
    for (int i = 0; i < 8; ++i)
    {
        // Expiry runs before the new point is added. At i = 3 the point of time 0 is 3 seconds old
        // and leaves, so the new one takes its slot. Adding first would find three live points and
        // grow the ring to 4.
        trail->RemoveExpiredPoints(float(i), false, false);
        trail->AddPoint(Vector3f(float(i), 0, 0), float(i));
        capacities.push_back(Capacity(*trail));
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(PointXs(*trail), (std::vector<float>{5, 6, 7}));

    // A full ring that has wrapped is laid out from index 0 when it grows.
    ASSERT_NE(trail->GetOldestIndex(), 0);
    // No expiry pass precedes this point, so 5, 6 and 7 still fill the three slots and the ring
    // must grow. The copy starts from the oldest point, which puts 5 in slot 0 and the new point
    // in slot 3.
    trail->AddPoint(Vector3f(8, 0, 0), 7.5f);
    EXPECT_EQ(Capacity(*trail), 4);
    EXPECT_EQ(trail->GetOldestIndex(), 0);
    EXPECT_EQ(trail->GetNewestIndex(), 3);
    EXPECT_EQ(PointXs(*trail), (std::vector<float>{5, 6, 7, 8}));

    // Reset lets the storage go; the next point grows it from nothing to one.
    trail->ResetDefaults();
    EXPECT_EQ(Capacity(*trail), 0);
    EXPECT_EQ(trail->GetPointCount(), 0);
    trail->AddPoint(Vector3f(1, 2, 3), 9.0f);
    EXPECT_EQ(Capacity(*trail), 1);

    // Past the stack's room the copy goes through a temporary block.
    TrailRenderer* long_ = NewTrail();
    // All points share time 0 and no expiry pass runs, so each one added makes the ring grow.
    // Checking every position in order shows that none was lost or moved by the repeated copies.
    long_->SetMinVertexDistance(0.0f);
    for (int i = 0; i < 300; ++i)
        long_->AddPoint(Vector3f(float(i), 0, 0), 0.0f);
    ASSERT_EQ(long_->GetPointCount(), 300);
    for (int32_t k = 0; k < 300; ++k)
        ASSERT_EQ(long_->GetPointPosition(k).x, float(k));
}

// The point buffer and the line parameters are reference counted and copied on write. While
// someone else holds a record, a change to the trail goes into a new copy; a sole owner writes in
// place.
TEST_F(TrailTest, RecordsAJobHoldsAreCopiedBeforeAnyChange)
{
    TrailRenderer* trail = NewTrail();
    trail->SetMinVertexDistance(0.0f);
    trail->AddPoint(Vector3f(1, 0, 0), 0.0f);
    // Each acquire adds a reference that the holder must give back with Release. From here until
    // then both records count as shared.
    TrailPointBuffer* heldPoints = trail->AcquirePointBuffer();
    LineParameters* heldParameters = trail->AcquireParameters();

    trail->AddPoint(Vector3f(2, 0, 0), 0.0f);
    trail->SetWidthMultiplier(4.0f);
    // The curve holds storage of its own, so the copy must be a deep one. Had the two records
    // shared their keys, the held curve would show two as well.
    trail->GetWritableParameters().widthCurve.AddKey(AnimationCurve<float>::KeyframeType(1.0f, 0.5f));

    // The job's records are as they were; the trail has its own.
    EXPECT_EQ(heldPoints->points.size(), 1u);
    EXPECT_EQ(heldPoints->points[0].position.x, 1.0f);
    EXPECT_EQ(heldParameters->widthMultiplier, 1.0f);
    EXPECT_EQ(heldParameters->widthCurve.GetKeyCount(), 1);
    EXPECT_EQ(trail->GetPointCount(), 2);
    EXPECT_EQ(trail->GetWidthMultiplier(), 4.0f);
    EXPECT_EQ(trail->GetParameters().widthCurve.GetKeyCount(), 2);
    // A count of 1 means the trail has let go of the old records and the simulated job is their
    // last owner.
    EXPECT_EQ(heldPoints->GetRefCount(), 1);
    EXPECT_EQ(heldParameters->GetRefCount(), 1);
    // Released last by the job, which frees them (the leak checker sees it otherwise).
    heldPoints->Release();
    heldParameters->Release();

    // Without a holder the same records are written in place.
    const LineParameters* before = &trail->GetParameters();
    // The trail is now the sole owner of its parameters, so the address must stay the same. A
    // changed address would mean a needless copy on each setter call.
    trail->SetWidthMultiplier(2.0f);
    EXPECT_EQ(&trail->GetParameters(), before);
}

// Widths below zero and widths that are not a number become 0, while corner and cap counts are
// held to the range 0 to 90. Values already in range pass unchanged, as the last row shows.
TEST_F(TrailTest, ConsistencyBringsTheShapeIntoRange)
{
    struct Case
    {
        float width;
        int32_t corners, caps;
        float wantWidth;
        int32_t wantCorners, wantCaps;
    };
    const Case cases[] = {
        {-1.0f, -5, 91, 0.0f, 0, 90},
        {NAN, 90, 0, 0.0f, 90, 0},
        {0.0f, 100, -1, 0.0f, 90, 0},
        {2.5f, 3, 2, 2.5f, 3, 2},
    };
    TrailRenderer* trail = NewTrail();
    for (const Case& c : cases)
    {
        // The fields are written directly and not through setters, so the out-of-range values
        // really are in the record when the consistency check runs.
        LineParameters& p = trail->GetWritableParameters();
        p.widthMultiplier = c.width;
        p.numCornerVertices = c.corners;
        p.numCapVertices = c.caps;
        trail->CheckConsistency();
        EXPECT_EQ(trail->GetParameters().widthMultiplier, c.wantWidth) << c.width;
        EXPECT_EQ(trail->GetParameters().numCornerVertices, c.wantCorners) << c.corners;
        EXPECT_EQ(trail->GetParameters().numCapVertices, c.wantCaps) << c.caps;
    }
}

namespace
{
// Stores an object in its current layout. The bytes are handed back after CompleteWriting, so that
// the transfer has finished with them before anyone reads.
dynamic_array<uint8_t> WriteStored(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    TransferObjectData(object, transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Reads without a description of the layout. The bytes therefore have to come from the same
// sequence of fields that the object's own Transfer walks, as those of WriteStored do.
template <class Reader>
void ReadStored(dynamic_array<uint8_t>& bytes, Object& object)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer(0, kMemBaseObject);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(object, transfer);
    transfer.EndReading();
}

// Reads with a tree that describes the stored fields, which lets the bytes have a layout other
// than the object's current one. Tree and bytes must come from the same Transfer, otherwise the
// offsets do not match.
void ReadStoredByTree(const TypeTree& tree, dynamic_array<uint8_t>& bytes, Object& object)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemBaseObject);
    TransferObjectData(object, transfer);
    transfer.EndReading();
}
} // namespace

// One set of bytes is read back twice, directly and by type tree, and both must give the same
// trail. The stored numbers and flags differ from a new trail's defaults, so a field that was
// skipped would show.
TEST_F(TrailTest, StoredTrailsReadBackAndAnUnsetAutodestructDisarms)
{
    TrailRenderer* source = NewTrail();
    source->SetTime(0.75f);
    source->SetMinVertexDistance(0.25f);
    source->SetAutodestruct(true);
    LineParameters& p = source->GetWritableParameters();
    p.widthMultiplier = 3.0f;
    p.numCornerVertices = 4;
    p.numCapVertices = 2;
    p.alignment = 1;
    p.textureMode = 2;
    p.generateLightingData = true;
    dynamic_array<uint8_t> bytes = WriteStored(*source);

    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer build(tree, 0, source, 0);
        TransferObjectData(*source, build);
    }
    for (int reader = 0; reader < 2; ++reader)
    {
        TrailRenderer* copy = NewTrail();
        // A job still holds the copy's shape: reading must not write into it.
        LineParameters* held = copy->AcquireParameters();
        if (reader == 0)
            ReadStored<BlockReadTransferNative>(bytes, *copy);
        else
            ReadStoredByTree(tree, bytes, *copy);
        // A width of 1 here means that loading gave the copy a shape of its own. The held one
        // would read 3 if the transfer had written into the shared record.
        EXPECT_EQ(held->widthMultiplier, 1.0f);
        held->Release();
        EXPECT_EQ(copy->GetTime(), 0.75f);
        EXPECT_EQ(copy->GetMinVertexDistance(), 0.25f);
        EXPECT_TRUE(copy->GetAutodestruct());
        const LineParameters& q = copy->GetParameters();
        EXPECT_EQ(q.widthMultiplier, 3.0f);
        EXPECT_EQ(q.numCornerVertices, 4);
        EXPECT_EQ(q.numCapVertices, 2);
        EXPECT_EQ(q.alignment, 1);
        EXPECT_EQ(q.textureMode, 2);
        EXPECT_TRUE(q.generateLightingData);
    }

    // Loading a trail that is not set to destroy clears the armed flag, even with live points.
    TrailRenderer* armed = NewTrail();
    armed->AddPoint(Vector3f(0, 0, 0), 0.0f);
    // At time 0 the point has age 0 and lives, so this pass removes nothing and arms the trail.
    armed->RemoveExpiredPoints(0.0f, false, false);
    ASSERT_TRUE(armed->IsArmed());
    source->SetAutodestruct(false);
    dynamic_array<uint8_t> unset = WriteStored(*source);
    ReadStored<BlockReadTransferNative>(unset, *armed);
    EXPECT_FALSE(armed->IsArmed());
    // Recorded points are not part of what is loaded: the one added before reading is still there,
    // though the flag is cleared.
    EXPECT_EQ(armed->GetPointCount(), 1);
}

namespace
{
// The shape as first stored: widths and colours at both ends.
struct FirstLineParameters
{
    // Declared under the name of the current type, so that data written from this struct passes
    // for an older LineParameters when it is read.
    DECLARE_SERIALIZE_TYPE("LineParameters")
    float widthMultiplier = 1.0f;
    AnimationCurve<float> widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices = 0, numCapVertices = 0, alignment = 0, textureMode = 0;
    bool generateLightingData = false;
    float startWidth = 1.0f, endWidth = 1.0f;
    // The second alpha of 51 becomes 51 / 255 = 0.2 once the colours are turned into gradient
    // keys.
    ColorRGBA8 m_StartColor = ColorRGBA8(255, 0, 0, 255), m_EndColor = ColorRGBA8(0, 0, 255, 51);
    // These two are never stored. They decide whether the old fields appear at all, and have to be
    // set before the tree and the bytes are made.
    bool withWidths = true, withColors = true;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version number is stored with the type and lets a reader tell this layout from the
        // current one.
        transfer.SetVersion(1);
        TRANSFER(widthMultiplier);
        TRANSFER(widthCurve);
        TRANSFER(colorGradient);
        TRANSFER(numCornerVertices);
        TRANSFER(numCapVertices);
        TRANSFER(alignment);
        TRANSFER(textureMode);
        TRANSFER(generateLightingData);
        // The bool before this takes a single byte, so padding is needed before the floats that
        // follow. The tree and the bytes get it from the same call and stay in step.
        transfer.Align();
        if (withWidths)
        {
            TRANSFER(startWidth);
            TRANSFER(endWidth);
        }
        if (withColors)
        {
            TRANSFER(m_StartColor);
            TRANSFER(m_EndColor);
        }
    }
};

struct FirstColors
{
    // The five alphas fall in equal steps: 255, 204, 153, 102 and 51 over 255 give 1, 0.8, 0.6,
    // 0.4 and 0.2.
    DECLARE_SERIALIZE_TYPE("DeprecatedColors")
    ColorRGBA8 c[5] = {ColorRGBA8(255, 0, 0, 255), ColorRGBA8(0, 255, 0, 204), ColorRGBA8(0, 0, 255, 153),
                       ColorRGBA8(255, 255, 0, 102), ColorRGBA8(0, 255, 255, 51)};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The stored names contain brackets and cannot be member names, so they are passed as
        // text.
        transfer.Transfer(c[0], "m_Color[0]");
        transfer.Transfer(c[1], "m_Color[1]");
        transfer.Transfer(c[2], "m_Color[2]");
        transfer.Transfer(c[3], "m_Color[3]");
        transfer.Transfer(c[4], "m_Color[4]");
    }
};

// A trail as first stored: its renderer part as now, then widths and five colours of its own.
struct FirstTrail
{
    // The renderer pointer has to be set before any transfer, because Transfer goes through it
    // without a test.
    DECLARE_SERIALIZE_TYPE("TrailRenderer")
    TrailRenderer* renderer = nullptr;
    float m_Time = 2.0f;
    FirstLineParameters m_Parameters;
    float m_MinVertexDistance = 0.5f;
    bool m_Autodestruct = false;
    float m_StartWidth = 3.0f, m_EndWidth = 1.0f;
    FirstColors m_Colors;
    bool withTrailWidths = true, withTrailColors = true;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The qualified call writes just the base renderer part, taken from a live trail, so that
        // part has the current layout and the differences are confined to the trail's own fields.
        renderer->Renderer::Transfer(transfer);
        TRANSFER(m_Time);
        TRANSFER(m_Parameters);
        TRANSFER(m_MinVertexDistance);
        TRANSFER(m_Autodestruct);
        transfer.Align();
        if (withTrailWidths)
        {
            TRANSFER(m_StartWidth);
            TRANSFER(m_EndWidth);
        }
        if (withTrailColors)
            TRANSFER(m_Colors);
    }
};

// Turns the mirror struct into stored data and reads that into a real trail. Tree and bytes are
// both produced by the struct's Transfer, so its switches must be final before this call and are
// the same for both.
void ReadFirst(FirstTrail& first, TrailRenderer& into)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(first, tree, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        transfer.Transfer(first, "Base");
        transfer.CompleteWriting();
    }
    ReadStoredByTree(tree, bytes, into);
}

// Expects a curve of exactly two keys, at times 0 and 1. A failed key count leaves this helper but
// not the calling case, and it keeps the reads of keys 0 and 1 from going past the end.
void ExpectWidthKeys(const LineParameters& p, float multiplier, float start, float end)
{
    EXPECT_FLOAT_EQ(p.widthMultiplier, multiplier);
    ASSERT_EQ(p.widthCurve.GetKeyCount(), 2);
    EXPECT_EQ(p.widthCurve.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(p.widthCurve.GetKey(0).value, start);
    EXPECT_EQ(p.widthCurve.GetKey(1).time, 1.0f);
    EXPECT_FLOAT_EQ(p.widthCurve.GetKey(1).value, end);
}
} // namespace

// The multiplier becomes the larger of the two widths but never less than 1, and the keys are the
// widths divided by it. Widths 1 and 4 give 4 with keys 0.25 and 1; widths 0.5 and 0.2 keep a
// multiplier of 1 and are used as they are.
TEST_F(TrailTest, FirstTrailsTurnTheirWidthsAndColoursIntoCurveAndGradient)
{
    struct Case
    {
        float start, end, multiplier, startKey, endKey;
    };
    const Case cases[] = {{3.0f, 1.0f, 3.0f, 1.0f, 1.0f / 3.0f},
                          {0.5f, 0.2f, 1.0f, 0.5f, 0.2f},
                          {1.0f, 4.0f, 4.0f, 0.25f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        TrailRenderer* source = NewTrail();
        // The nested shape also carries its old widths, 1 and 1, and its two colours. The results
        // below match the trail's own fields, so those win when both are present.
        FirstTrail first;
        first.renderer = source;
        first.m_StartWidth = c.start;
        first.m_EndWidth = c.end;
        TrailRenderer* trail = NewTrail();
        ReadFirst(first, *trail);
        EXPECT_EQ(trail->GetTime(), 2.0f);
        EXPECT_EQ(trail->GetMinVertexDistance(), 0.5f);
        ExpectWidthKeys(trail->GetParameters(), c.multiplier, c.startKey, c.endKey);

        // Five colours at quarter steps, channels over 255.
        const Gradient& g = trail->GetParameters().colorGradient;
        ASSERT_EQ(g.GetColorKeyCount(), 5);
        ASSERT_EQ(g.GetAlphaKeyCount(), 5);
        const float wantAlpha[5] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
        for (int i = 0; i < 5; ++i)
        {
            // Key times are 16-bit fractions with 65535 standing for 1. The five are 0, 16384,
            // 32768, 49151 and 65535: 32767.5 is a tie, which lround takes away from zero.
            EXPECT_EQ(g.m_ColorTimes[i], uint16_t(std::lround(i * 0.25f * 65535.0f))) << i;
            EXPECT_EQ(g.m_AlphaTimes[i], g.m_ColorTimes[i]) << i;
            EXPECT_FLOAT_EQ(g.m_Keys[i].r, first.m_Colors.c[i].r / 255.0f) << i;
            EXPECT_FLOAT_EQ(g.m_Keys[i].g, first.m_Colors.c[i].g / 255.0f) << i;
            EXPECT_FLOAT_EQ(g.m_Keys[i].b, first.m_Colors.c[i].b / 255.0f) << i;
            EXPECT_FLOAT_EQ(g.m_Keys[i].a, wantAlpha[i]) << i;
        }
    }
}

TEST_F(TrailTest, FirstShapesConvertAndMissingOldFieldsKeepTheCurrentValues)
{
    // The shape's own first form (the trail already current): two widths and two colours.
    TrailRenderer* source = NewTrail();
    FirstTrail first;
    first.renderer = source;
    // With the trail's own fields left out, the widths and colours inside the shape are what
    // remains to convert.
    first.withTrailWidths = first.withTrailColors = false;
    first.m_Parameters.startWidth = 0.5f;
    first.m_Parameters.endWidth = 0.2f;
    TrailRenderer* trail = NewTrail();
    ReadFirst(first, *trail);
    ExpectWidthKeys(trail->GetParameters(), 1.0f, 0.5f, 0.2f);
    const Gradient& g = trail->GetParameters().colorGradient;
    ASSERT_EQ(g.GetColorKeyCount(), 2);
    EXPECT_EQ(g.m_Keys[0].r, 1.0f);
    EXPECT_EQ(g.m_Keys[0].b, 0.0f);
    EXPECT_EQ(g.m_Keys[1].b, 1.0f);
    EXPECT_FLOAT_EQ(g.m_Keys[1].a, 0.2f);
    // Two colours sit at the ends of the gradient, so the second one has the highest time the 16
    // bits can hold.
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);

    // Old data without any of the deprecated fields: no conversion of values never read.
    FirstTrail bare;
    bare.renderer = source;
    bare.withTrailWidths = bare.withTrailColors = false;
    bare.m_Parameters.withWidths = bare.m_Parameters.withColors = false;
    // A multiplier of 2 with a single key of 0.7 could not come out of a width conversion, which
    // makes two keys. Finding both unchanged shows that no conversion ran.
    bare.m_Parameters.widthMultiplier = 2.0f;
    bare.m_Parameters.widthCurve.AddKey(AnimationCurve<float>::KeyframeType(0.0f, 0.7f));
    TrailRenderer* kept = NewTrail();
    ReadFirst(bare, *kept);
    EXPECT_EQ(kept->GetParameters().widthMultiplier, 2.0f);
    ASSERT_EQ(kept->GetParameters().widthCurve.GetKeyCount(), 1);
    EXPECT_EQ(kept->GetParameters().widthCurve.GetKey(0).value, 0.7f);
    EXPECT_EQ(kept->GetParameters().colorGradient.GetColorKeyCount(), 2);
    EXPECT_EQ(kept->GetParameters().colorGradient.m_Keys[1].b, 1.0f);
}

// Drives recording through Transform changes. One update records at most one point, at the place
// where the Transform is at that moment, so the stop at x = 2 between two updates leaves no trace.
TEST_F(TrailTest, MovedTrailsRecordOnePointPerChangeAndBoundTheirRibbon)
{
    TrailRenderer* trail = NewTrail(true);
    // An index of -1 would mean the class has no registration with the change dispatch, and no
    // movement would reach the trail.
    ASSERT_NE(TrailRenderer::GetChangeSystem(), -1);
    Transform& transform = TransformOf(*trail);
    trail->SetMinVertexDistance(0.0f);
    trail->GetWritableParameters().widthMultiplier = 2.0f;

    // The first update after entering the scene records where it stands.
    s_Now = 1.0;
    transform.SetPosition(Vector3f(1, 0, 0));
    UpdateBounds();
    transform.SetPosition(Vector3f(2, 0, 0));
    transform.SetPosition(Vector3f(3, 0, 0));
    s_Now = 1.5;
    UpdateBounds();
    // Unmoved: nothing recorded. Turned only: the change records no point at distance 0.
    UpdateBounds();
    transform.SetRotation(Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    UpdateBounds();
    EXPECT_EQ(PointXs(*trail), (std::vector<float>{1, 3}));
    // Slot 1 is the second point because nothing has expired and the ring has not wrapped. Its
    // time is the clock at the update that recorded it.
    EXPECT_EQ(trail->GetPointBuffer().points[1].time, 1.5f);

    // Points along X, width 2: one unit beyond them on every axis.
    RendererBoundsJobData data{nullptr, 0};
    // Calls the job's function directly for this one Transform, so the boxes read next are worked
    // out from its current position and rotation. The points span x from 1 to 3; half the width of
    // 2 on both sides gives 0 to 4, hence centre 2 and extent 2.
    const TransformRef changed[] = {transform.GetTransformAccess()};
    TrailRenderer::UpdateBoundsJob(&data, 0, changed, 1);
    ExpectVector(trail->GetWorldAABB().m_Center, Vector3f(2, 0, 0), "centre");
    ExpectVector(trail->GetWorldAABB().m_Extent, Vector3f(2, 1, 1), "extent");
    // Seen without the quarter turn about Y: X of the world lies along local Z.
    ExpectVector(trail->GetLocalAABB().m_Center, Vector3f(0, 0, -1), "local centre");
    ExpectVector(trail->GetLocalAABB().m_Extent, Vector3f(1, 1, 2), "local extent");

    // Expired during a later recording: the box is rebuilt over what lives.
    s_Now = 6.2;
    transform.SetPosition(Vector3f(5, 0, 0));
    UpdateBounds();
    EXPECT_EQ(PointXs(*trail), (std::vector<float>{3, 5}));
    EXPECT_EQ(trail->GetPointBounds().m_Min.x, 3.0f);
    EXPECT_EQ(trail->GetPointBounds().m_Max.x, 5.0f);
}

TEST_F(TrailTest, BoundsWithoutPointsSpanTheOriginAndThePosition)
{
    const float inf = INFINITY;
    // The inverted box, with its minimum above its maximum, is the form for no points. Any point
    // merged into it would replace both corners.
    const MinMaxAABB reset(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    const AABB box = TrailWorldBounds(reset, Vector3f(4, -2, 0), 0.0f);
    ExpectVector(box.GetMin(), Vector3f(0, -2, 0), "min");
    ExpectVector(box.GetMax(), Vector3f(4, 0, 0), "max");
    // With one point at the position itself, the width alone gives the extent: 3 / 2 = 1.5. The
    // origin plays no part here, as including it would give an extent of 2.
    const AABB wide =
        TrailWorldBounds(MinMaxAABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), Vector3f(1, 1, 1), 3.0f);
    ExpectVector(wide.m_Extent, Vector3f(1.5f, 1.5f, 1.5f), "width only");
}

// The ribbon is built by the line builder from the Transform's position and then the points newest first,
// read round the ring from its oldest slot; long trails take their positions from a temporary block.
TEST_F(TrailTest, TheRibbonRunsFromTheTransformThroughThePointsNewestFirst)
{
    Matrix4x4f view;
    view.SetTRInverse(Vector3f(0, 0, 10), Quaternionf(0, 1, 0, 0));
    for (int pointCount : {3, 300})
    {
        TrailRenderer* trail = NewTrail(true);
        Transform& transform = TransformOf(*trail);
        trail->SetMinVertexDistance(0.0f);
        // Ages in whole seconds up to pointCount - 1 are within this lifetime and an age of
        // pointCount is not. For 3 points that is 2.5 seconds, which keeps the ages 0, 1 and 2.
        trail->SetTime(float(pointCount) - 0.5f);
        LineParameters& shape = trail->GetWritableParameters();
        shape.numCornerVertices = 2;
        shape.numCapVertices = 1;
        shape.textureMode = 1;
        // One point a second, more than live at once: the ring wraps.
        for (int i = 0; i < pointCount + 4; ++i)
        {
            s_Now = double(i);
            // The height runs 0, 1, 2 and starts over, so the path bends and the corner vertices
            // have real angles to fill.
            transform.SetPosition(Vector3f(float(i), float(i % 3), 0));
            UpdateBounds();
        }
        ASSERT_EQ(trail->GetPointCount(), pointCount);
        ASSERT_NE(trail->GetOldestIndex(), 0);
        // Moved once more without a point: the ribbon starts where the Transform is now.
        trail->SetMinVertexDistance(1000.0f);
        transform.SetPosition(Vector3f(0, 5, 0));
        UpdateBounds();
        RendererBoundsJobData data{nullptr, 0};
        const TransformRef changed[] = {transform.GetTransformAccess()};
        TrailRenderer::UpdateBoundsJob(&data, 0, changed, 1);

        const TrailGeometryJobInput input = trail->GetGeometryInput(view);
        ASSERT_EQ(input.positionCount, pointCount + 1);
        // The reference list is built by hand: the present Transform position first, then the
        // points from the highest index, the newest, down to 0. That makes pointCount + 1
        // positions.
        std::vector<Vector3f> expected = {Vector3f(0, 5, 0)};
        for (int32_t k = pointCount - 1; k >= 0; --k)
            expected.push_back(trail->GetPointPosition(k));
        Matrix4x4f back;
        InvertAffineMatrix4x4(view, back);
        const size_t vertices = size_t(TrailVertexCount(input.positionCount, 2, 1));
        // Both buffers start with the same filler and have 24 spare bytes, the size of one vertex,
        // at the end. Comparing them whole also catches writing past the last vertex.
        std::vector<uint8_t> want(vertices * 24 + 24, 0xAB), got(want);
        uint8_t* at = want.data();
        BuildLineGeometry(at, trail->GetParameters(), view, back, expected.data(), expected.size(), false);
        ASSERT_EQ(size_t(at - want.data()), vertices * 24);
        at = got.data();
        // The builder moves the pointer forward as it writes, so the distance from the start is
        // the number of bytes produced.
        BuildTrailGeometry(at, input);
        EXPECT_EQ(size_t(at - got.data()), vertices * 24) << pointCount << " points";
        EXPECT_EQ(got, want) << pointCount << " points";
    }
}

// Facing the view the builder gets the view and its inverse; lying across the Transform, the renderer's
// axes with the origin out along Z past the points, and a renderer scaled to nothing no way in.
TEST(TrailGeometry, LineMatricesFollowTheAlignment)
{
    // The view is turned a quarter about Y, and the renderer a quarter about X with scales 2, 1
    // and 3. Its Z axis therefore has length 3 and points along negative Y.
    Matrix4x4f view, world, toLine, fromLine, product;
    view.SetTRInverse(Vector3f(1, 2, 3), Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    world.SetTRS(Vector3f(4, 0, 0), Quaternionf(0.7071068f, 0, 0, 0.7071068f), Vector3f(2, 1, 3));
    const MinMaxAABB points(Vector3f(0, 0, 0), Vector3f(2, 6, 4));

    ComputeTrailLineMatrices(0, view, world, points, toLine, fromLine);
    // A tolerance of 0, because in this alignment the view matrix is passed on as it is and not
    // computed anew.
    EXPECT_TRUE(MatricesNearlyEqual4x4(toLine, view, 0.0f));
    MultiplyMatrices4x4(fromLine, view, product);
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_TRUE(MatricesNearlyEqual4x4(product, identity, 1e-5f));

    ComputeTrailLineMatrices(1, view, world, points, toLine, fromLine);
    ExpectVector(fromLine.GetAxisX(), world.GetAxisX(), "x axis");
    ExpectVector(fromLine.GetAxisZ(), world.GetAxisZ(), "z axis");
    // The largest half extent of the points is 3.
    ExpectVector(fromLine.GetPosition(), world.GetAxisZ() * 4.0f, "origin");
    MultiplyMatrices4x4(toLine, fromLine, product);
    EXPECT_TRUE(MatricesNearlyEqual4x4(product, identity, 1e-5f));
    const float inf = INFINITY;
    ComputeTrailLineMatrices(1, view, world, MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)),
                             toLine, fromLine);
    ExpectVector(fromLine.GetPosition(), world.GetAxisZ(), "no points: one Z axis out");

    // With all axes at zero length the matrix has no inverse. The way into line space must then be
    // all zeros, not the leftovers of a failed inversion.
    world.SetScale(Vector3f(0, 0, 0));
    ComputeTrailLineMatrices(1, view, world, points, toLine, fromLine);
    Matrix4x4f zero;
    zero.SetZero();
    EXPECT_TRUE(MatricesNearlyEqual4x4(toLine, zero, 0.0f));
}

TEST(TrailGeometry, VertexCountsStridesAndOffsets)
{
    struct Case
    {
        int32_t positions, corners, caps, vertices;
    };
    // Each position gives 2 vertices, each inner position 2 more per corner vertex, and caps, when
    // there are any, 4 * (caps + 2) in all. For 11 positions, 3 corners and 2 caps: 22 + 9 * 6 +
    // 16 = 92. Two positions have no inner one, so corners add nothing, and a negative corner
    // count acts as 0.
    const Case cases[] = {
        {2, 0, 0, 4},    {2, 5, 0, 4},  {3, 5, 0, 16}, {11, 3, 2, 92},
        {11, -4, 0, 22}, {2, 0, 1, 16}, {1, 0, 0, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TrailVertexCount(c.positions, c.corners, c.caps), c.vertices)
            << c.positions << " positions, " << c.corners << " corners, " << c.caps << " caps";
    }
    EXPECT_EQ(TrailVertexStride(false), 24);
    EXPECT_EQ(TrailVertexStride(true), 52);
    // A 24-byte trail after a 52-byte one of 3 vertices starts at 168, the next multiple of 24.
    EXPECT_EQ(AlignTrailVertexOffset(52 * 3, 24), 168);
    // Four vertices of 24 bytes end at 96, and the next multiple of 52 is 104. An offset that is a
    // whole number of strides can also be given as a vertex index, here 2. Offsets that already
    // fit, zero among them, stay put.
    EXPECT_EQ(AlignTrailVertexOffset(24 * 4, 52), 104);
    EXPECT_EQ(AlignTrailVertexOffset(0, 52), 0);
    EXPECT_EQ(AlignTrailVertexOffset(104, 52), 104);
}

namespace
{
// Stands in for an animation module and keeps the last binding registered with it. It stores the
// pointers without owning them.
struct RecordingRegistry final : IAnimationBindingRegistry
{
    const TypeRecord* type = nullptr;
    int kind = -1;
    IAnimationBinding* binding = nullptr;
    void RegisterBinding(const TypeRecord* t, int k, IAnimationBinding* b) override
    {
        type = t;
        kind = k;
        binding = b;
    }
};
} // namespace

TEST_F(TrailTest, TheWidthMultiplierIsAnimatableWhenAnAnimationModuleIsThere)
{
    RecordingRegistry registry;
    SetAnimationBindingRegistry(&registry);
    // SetUp registered the class while this registry was not installed, so registration is run
    // again to let it offer its binding.
    TrailRenderer::UnregisterClassCallbacks();
    TrailRenderer::RegisterClassCallbacks();
    // The registry lives on the stack of this case, so the global pointer to it is cleared before
    // the first check that could end the case early.
    SetAnimationBindingRegistry(nullptr);
    ASSERT_NE(registry.binding, nullptr);
    EXPECT_EQ(registry.type, TrailRenderer::GetClassTypeRecord());
    EXPECT_EQ(registry.kind, 30);

    GenericBinding match;
    EXPECT_TRUE(registry.binding->MatchAttribute(core::string("m_Parameters.widthMultiplier", kMemString),
                                                 false, match));
    EXPECT_FALSE(registry.binding->MatchAttribute(core::string("m_Time", kMemString), false, match));
    TrailRenderer* trail = NewTrail();
    LineParameters* held = trail->AcquireParameters();
    BoundCurve bound;
    bound.targetObject = trail;
    // Writing goes to the trail through its setter, so the shape held above must keep its width of
    // 1 while the trail reads back 6.5.
    registry.binding->WriteValue(bound, 6.5f);
    EXPECT_EQ(registry.binding->ReadValue(bound), 6.5f);
    EXPECT_EQ(held->widthMultiplier, 1.0f) << "the setter copies a shared shape first";
    held->Release();
}

// Runs recording and bounding for 96 trails through the update manager, so that points are added
// to many trails in one pass with a job queue present.
TEST_F(TrailTest, ManyTrailsRecordAndBoundOnJobWorkers)
{
    // As with the fixture's services, a queue is created only if there is none, and only that one
    // is destroyed at the end.
    const bool ownsQueue = GetJobQueue() == nullptr;
    if (ownsQueue)
        CreateJobSystemQueue();
    RendererUpdateManager* manager = GetRendererUpdateManager();
    ASSERT_NE(manager, nullptr);
    std::vector<TrailRenderer*> trails;
    for (int i = 0; i < 96; ++i)
    {
        TrailRenderer* trail = NewTrail(true);
        trail->SetMinVertexDistance(0.0f);
        trail->GetWritableParameters().widthMultiplier = 1.0f;
        trails.push_back(trail);
    }
    for (int step = 1; step <= 3; ++step)
    {
        // The three steps lie within the default lifetime of 5 seconds, the oldest point being 2
        // seconds old at the end, so none expires and three are expected.
        s_Now = step;
        for (size_t i = 0; i < trails.size(); ++i)
            TransformOf(*trails[i]).SetPosition(Vector3f(float(i), float(step), 0));
        // The frame is advanced before the bounds are updated, once a step, so each step counts as
        // a frame of its own.
        manager->AdvanceFrame();
        manager->UpdateAllBounds(GetSceneRendererList());
    }
    for (size_t i = 0; i < trails.size(); ++i)
    {
        SCOPED_TRACE(i);
        // One point a step, each where the step left it.
        ASSERT_EQ(trails[i]->GetPointCount(), 3);
        EXPECT_EQ(trails[i]->GetPointPosition(2).y, 3.0f);
        EXPECT_EQ(trails[i]->GetPointBuffer().points[size_t(trails[i]->GetNewestIndex())].time, 3.0f);
        // The points of a trail share their x and run from y = 1 to 3. That gives centre 2 and
        // half extent 1, and half the width of 1 adds 0.5 on every axis.
        ExpectVector(trails[i]->GetWorldAABB().m_Center, Vector3f(float(i), 2.0f, 0), "centre");
        ExpectVector(trails[i]->GetWorldAABB().m_Extent, Vector3f(0.5f, 1.5f, 0.5f), "extent");
    }
    // The hosts leave the scene while the job queue still exists. TearDown destroys them later,
    // when a queue created here is already gone.
    for (GameObject* host : m_Hosts)
        host->Deactivate(0);
    if (ownsQueue)
        DestroyJobSystemQueue();
}
