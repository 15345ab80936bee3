#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Which levels of each level-of-detail group a camera draws, and how far a cross-fade has come.
namespace
{
constexpr int32_t kCamera = 501;

// A group of world size 10 at the origin with levels at half, a quarter and a tenth of the screen: its
// switch distances are 20, 40 and 100.
struct ThreeLevels
{
    LODGroupLevel levels[3] = {{0.5f, 0, 1, false}, {0.25f, 0, 1, false}, {0.1f, 0, 1, false}};
    LODGroupDescription group;
    ThreeLevels(LODGroupDescription::FadeMode fade = LODGroupDescription::kFadeNone, bool animate = false)
    {
        group.instanceID = 4242;
        group.fadeMode = fade;
        group.animateCrossFading = animate;
        group.levels = levels;
        group.levelCount = 3;
    }
};

// A perspective camera of 90 degrees on the x axis: tan(45) = 1, so its relative distance is twice the
// real one at bias 1.
LODParameters CameraAt(float x)
{
    LODParameters parameters;
    parameters.fieldOfView = 90.0f;
    parameters.cameraPosition = Vector3f(x, 0, 0);
    return parameters;
}

float BandOf(const LODGroupRegistry::Record& record, int level)
{
    float band;
    std::memcpy(&band, &record.fades[level], sizeof(band));
    return band;
}
} // namespace

TEST(LODGroupRegistry, TheCameraDrawsTheLevelWhoseDistanceLiesBeyondIt)
{
    struct Case
    {
        const char* what;
        float bias;
        int maximumLevel;
        float worldSize;
        float cameraX;
        uint8_t mask;
    };
    const Case cases[] = {
        {"near", 1, 0, 10, 5, 0b001},
        {"in the middle", 1, 0, 10, 15, 0b010},
        {"far", 1, 0, 10, 30, 0b100},
        {"beyond the last level", 1, 0, 10, 60, 0},
        {"bias 2 keeps the nearest level twice as far", 2, 0, 10, 15, 0b001},
        {"bias 2, beyond the first switch at twice its distance", 2, 0, 10, 25, 0b010},
        {"maximum level 1 never draws level 0", 1, 1, 10, 1, 0b010},
        {"maximum level 1 further off", 1, 1, 10, 30, 0b100},
        {"a group of no size is culled near the camera", 1, 0, 0, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        LODGroupRegistry registry;
        registry.SetLODBias(c.bias);
        registry.SetMaximumLODLevel(c.maximumLevel);
        ThreeLevels three;
        const uint32_t index = registry.AddLODGroup(three.group, Vector3f(0, 0, 0), false, c.worldSize);
        ASSERT_EQ(index, 1u);
        const LODSelection selection = registry.CalculateLODs(CameraAt(c.cameraX), kCamera, 1.0f / 60, 1.0);
        ASSERT_EQ(selection.count, 2u);
        EXPECT_EQ(selection.masks[0], 0) << c.what;
        EXPECT_EQ(selection.masks[1], c.mask) << c.what;
        EXPECT_EQ(selection.fades[1], 0.0f) << c.what;
    }
    LODGroupRegistry registry;
    ThreeLevels three(LODGroupDescription::kCrossFade);
    three.levels[0].fadeTransitionWidth = 0.5f;
    registry.AddLODGroup(three.group, Vector3f(0, 0, 0), false, 0.0f);
    const LODGroupRegistry::Record& empty = registry.GetRecord(1);
    EXPECT_EQ(empty.largestDistance, 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(empty.distances[i], 0.0f);
        EXPECT_EQ(empty.fades[i], 0u);
    }
}

TEST(LODGroupRegistry, AFadeBandBlendsTwoLevelsByHowFarIntoItTheCameraIs)
{
    LODGroupRegistry registry;
    ThreeLevels three(LODGroupDescription::kCrossFade);
    // Level 0 fades over the nearest ninth of the way to level 1's height: about 2 units.
    three.levels[0].fadeTransitionWidth = 0.1111f;
    registry.AddLODGroup(three.group, Vector3f(0, 0, 0), false, 10.0f);
    const LODGroupRegistry::Record& record = registry.GetRecord(1);
    const float band = BandOf(record, 0);
    EXPECT_NEAR(band, 2.0f, 0.01f);

    // One unit inside the switch distance: both levels, halfway.
    LODSelection selection = registry.CalculateLODs(CameraAt((20.0f - band / 2) / 2), kCamera, 0, 1.0);
    EXPECT_EQ(selection.masks[1], 0b011);
    EXPECT_NEAR(selection.fades[1], 0.5f, 1e-4f);
    // Short of the band: level 0 alone.
    selection = registry.CalculateLODs(CameraAt(4), kCamera, 0, 2.0);
    EXPECT_EQ(selection.masks[1], 0b001);
    EXPECT_EQ(selection.fades[1], 0.0f);
}

TEST(LODGroupRegistry, AnimatedCrossFadesStepByTheFrameTimeOverTheirDuration)
{
    LODGroupRegistry registry;
    ThreeLevels three(LODGroupDescription::kCrossFade, true);
    registry.AddLODGroup(three.group, Vector3f(0, 0, 0), false, 10.0f);
    EXPECT_EQ(registry.GetRecord(1).fades[0], LODGroupRegistry::kFadeAnimated);
    EXPECT_EQ(registry.GetRecord(1).fades[1], LODGroupRegistry::kFadeAnimatedFromPrevious);
    EXPECT_EQ(registry.GetCrossFadeAnimationDuration(), 0.5f);

    const float frame = 1.0f / 60;
    double now = 1.0;
    LODSelection selection = registry.CalculateLODs(CameraAt(5), kCamera, frame, now);
    EXPECT_EQ(selection.masks[1], 0b001);
    // Moved into level 1's range: both levels, fading from the nearer one by 1/30 a frame.
    selection = registry.CalculateLODs(CameraAt(15), kCamera, frame, now += frame);
    EXPECT_EQ(selection.masks[1], 0b011);
    EXPECT_FLOAT_EQ(selection.fades[1], 1.0f);
    selection = registry.CalculateLODs(CameraAt(15), kCamera, frame, now += frame);
    EXPECT_FLOAT_EQ(selection.fades[1], 1.0f - 1.0f / 30);
    int frames = 1;
    while (selection.masks[1] == 0b011 && frames < 100)
    {
        selection = registry.CalculateLODs(CameraAt(15), kCamera, frame, now += frame);
        ++frames;
    }
    EXPECT_EQ(selection.masks[1], 0b010);
    EXPECT_NEAR(frames, 30, 1);

    // Past the last level the group fades out into the culled bit before it is gone.
    for (frames = 0; selection.masks[1] != 0b100 && frames < 100; ++frames)
        selection = registry.CalculateLODs(CameraAt(30), kCamera, frame, now += frame);
    ASSERT_EQ(selection.masks[1], 0b100);
    selection = registry.CalculateLODs(CameraAt(60), kCamera, frame, now += frame);
    EXPECT_EQ(selection.masks[1], 0b1100);
    EXPECT_FLOAT_EQ(selection.fades[1], 1.0f);
}

TEST(LODGroupRegistry, ARenderersFadeDependsOnWhichOfTheActiveLevelsItIsIn)
{
    struct Case
    {
        uint8_t renderer;
        uint8_t active;
        float fade;
        float expected;
    };
    const Case cases[] = {
        {0b0010, 0b0110, 0.3f, 0.7f},   {0b0100, 0b0110, 0.3f, 0.3f},    {0b0110, 0b0110, 0.3f, 0.0f},
        {0b0010, 0b0110, 0.5f, 0.501f}, {0b0100, 0b0110, 0.5f, 0.499f},  {0b0100, 0b0110, 0.9999f, 0.999f},
        {0b0100, 0b0110, 0.0f, 0.001f}, {0b0010, 0b0010, 0.25f, -0.25f}, {0b0010, 0b0010, 0.0f, 0.0f},
        {0b0001, 0b0111, 0.3f, 0.0f},   {0b0001, 0b0000, 0.3f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetLODFade(c.renderer, c.active, c.fade), c.expected)
            << int(c.renderer) << " in " << int(c.active) << " at " << c.fade;
}

TEST(LODGroupRegistry, CamerasKeepTheirChoiceForAMillisecondAndStartWithNone)
{
    LODGroupRegistry registry;
    ThreeLevels three;
    registry.AddLODGroup(three.group, Vector3f(0, 0, 0), false, 10.0f);
    // A new camera within the first millisecond of the run has no choice yet.
    LODSelection selection = registry.CalculateLODs(CameraAt(5), kCamera, 0, 0.0005);
    EXPECT_EQ(selection.masks[1], 0);
    selection = registry.CalculateLODs(CameraAt(5), kCamera, 0, 1.0);
    EXPECT_EQ(selection.masks[1], 0b001);
    // Culled again half a millisecond later from elsewhere: the same choice.
    selection = registry.CalculateLODs(CameraAt(15), kCamera, 0, 1.0005);
    EXPECT_EQ(selection.masks[1], 0b001);
    selection = registry.CalculateLODs(CameraAt(15), kCamera, 0, 1.002);
    EXPECT_EQ(selection.masks[1], 0b010);

    // A group added later starts with nothing for every camera; another camera has its own choice.
    registry.AddLODGroup(three.group, Vector3f(100, 0, 0), false, 10.0f);
    selection = registry.CalculateLODs(CameraAt(15), kCamera, 0, 1.0025);
    EXPECT_EQ(selection.count, 3u);
    EXPECT_EQ(selection.masks[2], 0);
    EXPECT_EQ(registry.CalculateLODs(CameraAt(95), kCamera + 1, 0, 1.0025).masks[2], 0b001);
    EXPECT_EQ(registry.GetCameraCacheCount(), 2u);

    // A camera not culled for longer than a cross-fade loses its choice; so does one removed.
    registry.RemoveStaleCameraCaches(1.0025 + 0.4);
    EXPECT_EQ(registry.GetCameraCacheCount(), 2u);
    registry.RemoveCamera(kCamera + 1);
    EXPECT_EQ(registry.GetCameraCacheCount(), 1u);
    registry.RemoveStaleCameraCaches(1.0025 + 0.6);
    EXPECT_EQ(registry.GetCameraCacheCount(), 0u);
}

TEST(LODGroupRegistry, FullRegistriesAndLastLevelsThatCannotFadeOutAreReported)
{
    LogCapture log;
    LODGroupRegistry registry(2);
    ThreeLevels three;
    EXPECT_EQ(registry.AddLODGroup(three.group, Vector3f(0, 0, 0), false, 10.0f), 1u);
    EXPECT_EQ(registry.AddLODGroup(three.group, Vector3f(0, 0, 0), false, 10.0f), 0u);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Reaching maximum allowed number of LODGroups. Skipping.");
    EXPECT_EQ(log.Entries()[0].instanceID, 4242);
    EXPECT_EQ(registry.GetRecordCount(), 2u);

    // Ten levels: the record holds eight, and the eighth, fading, cannot fade out to culled.
    std::vector<LODGroupLevel> levels(10);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = LODGroupLevel{1.0f / float(i + 2), 0.2f, 1, false};
    LODGroupDescription many;
    many.instanceID = 77;
    many.fadeMode = LODGroupDescription::kCrossFade;
    many.levels = levels.data();
    many.levelCount = uint32_t(levels.size());
    LODGroupRegistry big;
    LogCapture fades;
    const uint32_t index = big.AddLODGroup(many, Vector3f(0, 0, 0), false, 10.0f);
    EXPECT_EQ(big.GetRecord(index).lodCount, 8u);
    ASSERT_EQ(fades.Entries().size(), 1u);
    EXPECT_EQ(fades.Entries()[0].message, "Cross-fading from LOD7 to Culled is disabled.");
    EXPECT_EQ(fades.Entries()[0].instanceID, 77);
    EXPECT_EQ(big.GetRecord(index).fades[7], 0u);
    EXPECT_GT(BandOf(big.GetRecord(index), 6), 0.0f);
    // Without renderers in it the eighth level goes unmentioned.
    levels[7].rendererCount = 0;
    LogCapture quiet;
    big.UpdateLODGroupParameters(index, many, Vector3f(0, 0, 0), 10.0f);
    EXPECT_TRUE(quiet.Entries().empty());
}

TEST(LODGroupRegistry, ADestroyedCameraLeavesNoChoiceBehind)
{
    LODGroupRegistry& registry = GetLODGroupRegistry();
    const uint32_t before = registry.GetCameraCacheCount();
    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    AddComponent(*host, Transform::GetClassTypeRecord());
    Camera* camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
    ASSERT_NE(camera, nullptr);
    registry.CalculateLODs(CameraAt(0), camera->GetInstanceID(), 0, 1.0);
    EXPECT_EQ(registry.GetCameraCacheCount(), before + 1);
    DestroyObjectImmediateChecked(host, true);
    EXPECT_EQ(registry.GetCameraCacheCount(), before);
}
