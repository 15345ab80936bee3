#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Cameras/Culling/CullingGroupJobs.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kCameraA = 1001;
constexpr int32_t kCameraB = 1002;

// A batch as the managed side would receive it: "index:previous>current" per change.
struct SentBatch
{
    CullingGroup* group;
    std::string changes;
};
std::vector<SentBatch> s_Sent;

std::string Describe(const CullingGroupEvent* events, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += std::to_string(events[i].index) + ":" + std::to_string(events[i].previousState) + ">" +
                std::to_string(events[i].currentState) + " ";
    return text;
}

void RecordBatch(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    s_Sent.push_back({&group, Describe(events, count)});
}

// The box -10..10 on every axis, normals inwards.
CullingParameters BoxParameters()
{
    CullingParameters parameters;
    const Vector4f planes[6] = {{1, 0, 0, 10},  {-1, 0, 0, 10}, {0, 1, 0, 10},
                                {0, -1, 0, 10}, {0, 0, 1, 10},  {0, 0, -1, 10}};
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = 6;
    return parameters;
}

class CullingGroupProcessing : public testing::Test
{
protected:
    void SetUp() override
    {
        // Other cases' fixtures keep the queue for the program's life, with jobs' fences still held.
        ownsJobQueue = GetJobQueue() == nullptr;
        if (ownsJobQueue)
            CreateJobSystemQueue();
        s_Sent.clear();
        SetCullingGroupEventSender(&RecordBatch);
    }
    void TearDown() override
    {
        SetCullingGroupEventSender(nullptr);
        for (CullingGroup* group : groups)
            PLIMO_DELETE(group, kMemCulling);
        if (ownsJobQueue)
            DestroyJobSystemQueue();
    }
    CullingGroup& NewGroup(std::vector<Vector4f>& spheres, int32_t camera)
    {
        CullingGroup* group = PLIMO_NEW(CullingGroup, kMemCulling)();
        groups.push_back(group);
        group->SetSpheres(spheres.data(), int32_t(spheres.size()));
        group->SetTargetCamera(camera);
        group->SetEnabled(true);
        return *group;
    }
    void Cull(int32_t camera) { ProcessCullingGroups(parameters, camera, JobDoneFence()); }
    std::vector<std::string> SentFor(const CullingGroup& group) const
    {
        std::vector<std::string> batches;
        for (const SentBatch& batch : s_Sent)
            if (batch.group == &group)
                batches.push_back(batch.changes);
        return batches;
    }

    CullingParameters parameters = BoxParameters();
    std::vector<CullingGroup*> groups;
    bool ownsJobQueue = false;
};
} // namespace

TEST(CullingGeometry, SpheresTouchingAPlaneAreInsideAndPaddedBlocksRepeatTheLastPlane)
{
    const Vector4f planes[5] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}};
    Vector4f packed[kMaxPackedCullingPlanes];
    ASSERT_EQ(PackPlanesSoA(planes, 5, packed), 8);
    EXPECT_EQ(PackPlanesSoA(planes, 0, packed), 0);
    PackPlanesSoA(planes, 5, packed);
    // The second block holds plane 4 four times.
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(packed[6][lane], 1.0f) << lane;
        EXPECT_EQ(packed[7][lane], 10.0f) << lane;
    }
    struct Case
    {
        Vector4f sphere;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, true},
        {{11, 0, 0, 1}, true}, // touching x = 10 from outside
        {{11.5f, 0, 0, 1}, false},
        {{0, 0, -11, 1}, true}, // touching the fifth plane, tested from the padded block
        {{0, 0, -11.5f, 1}, false},
        {{0, 0, 500, 1}, true}, // no far plane among the five
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectSpherePackedPlanes(c.sphere, packed, 8), c.inside)
            << c.sphere.x << "," << c.sphere.y << "," << c.sphere.z;
    EXPECT_TRUE(IntersectSpherePackedPlanes(Vector4f(1000, 0, 0, 1), packed, 0));
}

TEST_F(CullingGroupProcessing, VisibleChangesComeFirstAndEveryCullingSendsTwoBatches)
{
    std::vector<Vector4f> spheres = {{0, 0, 0, 1}, {50, 0, 0, 1}};
    CullingGroup& group = NewGroup(spheres, kCameraA);

    Cull(kCameraA);
    EXPECT_EQ(SentFor(group), (std::vector<std::string>{"0:0>128 ", ""}));

    // The script moves its spheres: one comes into view, the other leaves it.
    spheres[0] = Vector4f(50, 0, 0, 1);
    spheres[1] = Vector4f(0, 0, 0, 1);
    s_Sent.clear();
    Cull(kCameraA);
    EXPECT_EQ(SentFor(group), (std::vector<std::string>{"1:0>128 ", "0:128>0 "}));

    // Nothing changed: still two calls, both empty.
    s_Sent.clear();
    Cull(kCameraA);
    EXPECT_EQ(SentFor(group), (std::vector<std::string>{"", ""}));
}

TEST_F(CullingGroupProcessing, OtherCamerasKeepOnlyTheBandsAndSendNothing)
{
    std::vector<Vector4f> plainSpheres = {{0, 0, 0, 1}};
    CullingGroup& plain = NewGroup(plainSpheres, kCameraA);
    // Bands at 10 and 20 from the origin; the sphere is 15 away.
    std::vector<Vector4f> bandedSpheres = {{0, 0, 15, 1}, {0, 0, 0, 1}};
    CullingGroup& banded = NewGroup(bandedSpheres, kCameraA);
    const float distances[] = {10, 20};
    banded.SetBandDistances(distances, 2);
    banded.SetKeepVisibleBeyondLastBand(true);
    parameters.cullingPlanes[5] = Vector4f(0, 0, -1, 20); // room for the sphere at 15

    Cull(kCameraA);
    EXPECT_EQ(plain.GetStates()[0], 0x80);
    EXPECT_EQ(banded.GetStates()[0], 0x81);
    EXPECT_EQ(banded.GetStates()[1], 0x80);

    // Camera B's culling: the visible bits go, the bands are worked out again, and no one is told.
    bandedSpheres[1] = Vector4f(0, 0, 25, 1);
    s_Sent.clear();
    Cull(kCameraB);
    EXPECT_TRUE(s_Sent.empty());
    EXPECT_EQ(plain.GetStates()[0], 0x00);
    EXPECT_EQ(banded.GetStates()[0], 0x01);
    EXPECT_EQ(banded.GetStates()[1], 0x02);

    // Camera A reports against what it reported last.
    bandedSpheres[1] = Vector4f(0, 0, 0, 1);
    Cull(kCameraA);
    EXPECT_EQ(SentFor(banded), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(SentFor(plain), (std::vector<std::string>{"", ""}));
}

TEST_F(CullingGroupProcessing, BandsCountThresholdsStrictlyExceededAndCanEndVisibility)
{
    const float distances[] = {10, 20};
    struct Case
    {
        Vector3f centre;
        bool keepVisibleBeyond;
        uint8_t state;
    };
    const Case cases[] = {
        {{0, 0, 15}, false, 0x81},
        // Squared distance past the surface is 101 - 1 = 100, not above the first threshold.
        {{0, std::sqrt(101.0f), 0}, false, 0x80},
        {{25, 0, 0}, true, 0x82},
        // Beyond the last band counts as unseen unless kept.
        {{25, 0, 0}, false, 0x02},
    };
    parameters.cullingPlaneCount = 0; // everything is in view
    for (const Case& c : cases)
    {
        std::vector<Vector4f> spheres = {{c.centre.x, c.centre.y, c.centre.z, 1}};
        CullingGroup& group = NewGroup(spheres, kCameraA);
        group.SetBandDistances(distances, 2);
        group.SetKeepVisibleBeyondLastBand(c.keepVisibleBeyond);
        Cull(kCameraA);
        EXPECT_EQ(group.GetStates()[0], c.state) << c.centre.x << "," << c.centre.y << "," << c.centre.z;
        group.SetEnabled(false);
    }

    // Distances run from the reference point, or from the reference transform while it lives.
    std::vector<Vector4f> spheres = {{0, 0, 15, 1}};
    CullingGroup& group = NewGroup(spheres, kCameraA);
    group.SetBandDistances(distances, 2);
    group.SetReferencePoint(Vector3f(0, 0, 15));
    GameObject* anchor = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    Transform* transform = static_cast<Transform*>(AddComponent(*anchor, Transform::GetClassTypeRecord()));
    transform->SetPosition(Vector3f(0, 0, 30));
    group.SetReferenceTransform(transform->GetInstanceID());
    Cull(kCameraA);
    EXPECT_EQ(group.GetStates()[0], 0x81);
    DestroyObjectImmediateChecked(anchor, true);
    Cull(kCameraA);
    EXPECT_EQ(group.GetStates()[0], 0x80);
}

// Enough spheres for several jobs, in groups of uneven sizes, so that chunks start and end inside
// groups; every state must match the rule worked out one sphere at a time.
TEST_F(CullingGroupProcessing, ManyGroupsSplitAcrossJobsMatchTheSingleSphereRule)
{
    const int sizes[] = {700, 1, 0, 1300, 37};
    std::vector<std::vector<Vector4f>> spheres(std::size(sizes));
    std::vector<CullingGroup*> made;
    const float distances[] = {5, 12};
    for (size_t g = 0; g < std::size(sizes); ++g)
    {
        for (int i = 0; i < sizes[g]; ++i)
            spheres[g].push_back(Vector4f(float((i * 7) % 31) - 15.0f, float((i * 3) % 23) - 11.0f,
                                          float(g) - 2.0f, 0.5f + float(i % 3)));
        CullingGroup& group = NewGroup(spheres[g], g == 1 ? kCameraB : kCameraA);
        if (g % 2 == 0)
            group.SetBandDistances(distances, 2);
        made.push_back(&group);
    }
    Cull(kCameraA);
    for (size_t g = 0; g < made.size(); ++g)
    {
        const bool banded = g % 2 == 0;
        const bool targeted = g != 1;
        for (int i = 0; i < sizes[g]; ++i)
        {
            const Vector4f& s = spheres[g][size_t(i)];
            const float q = s.x * s.x + s.y * s.y + s.z * s.z - s.w * s.w;
            const uint8_t band = banded ? uint8_t((q > 25.0f) + (q > 144.0f)) : 0;
            const bool inside = std::fabs(s.x) <= 10.0f + s.w && std::fabs(s.y) <= 10.0f + s.w &&
                                std::fabs(s.z) <= 10.0f + s.w;
            const bool visible = targeted && inside && !(banded && band >= 2);
            ASSERT_EQ(made[g]->GetStates()[size_t(i)], uint8_t(band | (visible ? 0x80 : 0)))
                << "group " << g << " sphere " << i;
        }
    }
}

namespace
{
CullingGroup* s_DisposeInHandler = nullptr;

void DisposeOnFirstBatch(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    RecordBatch(group, events, count);
    if (&group == s_DisposeInHandler)
    {
        group.Teardown();
        s_DisposeInHandler = nullptr;
    }
}
} // namespace

// A script may dispose of its group from its handler; the second batch is then not sent to it.
TEST_F(CullingGroupProcessing, AGroupDisposedByItsHandlerGetsNoSecondBatch)
{
    std::vector<Vector4f> firstSpheres = {{0, 0, 0, 1}};
    std::vector<Vector4f> secondSpheres = {{0, 0, 0, 1}};
    CullingGroup& first = NewGroup(firstSpheres, kCameraA);
    CullingGroup& second = NewGroup(secondSpheres, kCameraA);
    s_DisposeInHandler = &first;
    SetCullingGroupEventSender(&DisposeOnFirstBatch);
    Cull(kCameraA);
    EXPECT_EQ(SentFor(first), (std::vector<std::string>{"0:0>128 "}));
    EXPECT_FALSE(first.IsEnabled());
    // The group that took its place in the registry still gets both.
    EXPECT_EQ(SentFor(second), (std::vector<std::string>{"0:0>128 ", ""}));
}
