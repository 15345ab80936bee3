/*
 * Checks the process-wide screen state, which keeps three sizes apart: the actual one reported by
 * the views, the requested one and the current one. UpdateScreenSize takes a reported size and
 * orientation, makes the orientation agree with the shape, turns a complete request to match and
 * works out the current size from both. SetScreenSize sets the current size directly and has the
 * cameras in the render list follow it. The cases write to the state in place, so the fixture
 * resets it before and after each of them.
 */
#include "Runtime/PlayerLoop/Screen/ScreenState.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ScreenStateTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetScreenState(); }
    void TearDown() override { ResetScreenState(); }
};
} // namespace

TEST_F(ScreenStateTest, ReportedOrientationFollowsTheShapeOfTheSize)
{
    struct Case
    {
        int32_t width, height, reported, kept;
    };
    // 1 and 2 are the portraits, 3 and 4 the landscapes. A wide screen turns 1 into 3 and 2 into
    // 4, but a tall one turns 3 into 2 and 4 into 1, so the two mappings do not undo each other: 1
    // goes to 3, and 3 to 2. A square fits both shapes and keeps what was reported.
    const Case cases[] = {
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 3, 2}, {640, 1136, 4, 1},
        {640, 1136, 1, 1}, {640, 1136, 2, 2}, {1136, 640, 3, 3}, {1136, 640, 4, 4},
        {640, 640, 1, 1},  {640, 640, 4, 4},
    };
    for (const Case& c : cases)
    {
        // A request or size left by the previous row would change the current size checked below.
        ResetScreenState();
        EXPECT_EQ(UpdateScreenSize(c.width, c.height, c.reported), c.kept) << c.width << "x" << c.height << " " << c.reported;
        const ScreenState& state = GetScreenState();
        EXPECT_EQ(state.currentOrientation, c.kept);
        EXPECT_EQ(state.currentWidth, c.width) << "no request: the reported size";
        EXPECT_EQ(state.currentHeight, c.height);
    }
}

TEST_F(ScreenStateTest, NoOrientationRecordsTheSizeButKeepsTheReportedOne)
{
    UpdateScreenSize(1136, 640, 3);
    // Orientation 0 is neither portrait nor landscape. It is stored as the current orientation and
    // the actual size is updated, but the current size waits for a report with a known
    // orientation.
    EXPECT_EQ(UpdateScreenSize(640, 1136, 0), 0);
    const ScreenState& state = GetScreenState();
    EXPECT_EQ(state.actualWidth, 640);
    EXPECT_EQ(state.actualHeight, 1136);
    EXPECT_EQ(state.currentOrientation, 0);
    EXPECT_EQ(state.currentWidth, 1136);
    EXPECT_EQ(state.currentHeight, 640);
}

TEST_F(ScreenStateTest, ARequestedSizeIsTurnedToTheOrientationAndReportedInstead)
{
    ScreenState& state = GetScreenState();
    state.requestedWidth = 1136;
    state.requestedHeight = 640;
    // Orientation 1 is a portrait, so the request of 1136x640 is turned to 640x1136 and written
    // back into the state. It also becomes the current size, while the reported 750 goes to the
    // actual size alone.
    EXPECT_EQ(UpdateScreenSize(750, 1334, 1), 1);
    EXPECT_EQ(state.requestedWidth, 640);
    EXPECT_EQ(state.requestedHeight, 1136);
    EXPECT_EQ(state.currentWidth, 640);
    EXPECT_EQ(state.currentHeight, 1136);
    EXPECT_EQ(state.actualWidth, 750);

    // Only a complete request is turned; a missing side takes the reported one.
    struct Case
    {
        int32_t width, height, orientation, expectedWidth, expectedHeight;
    };
    // Both portraits want the short side as the width and both landscapes the long one; a request
    // that fits already is left alone. Orientations 0 and 5 turn nothing, and neither does a
    // request with a side of 0 or -1.
    const Case cases[] = {
        {568, 320, 1, 320, 568}, {568, 320, 2, 320, 568}, {320, 568, 3, 568, 320}, {320, 568, 4, 568, 320},
        {568, 320, 3, 568, 320}, {320, 568, 1, 320, 568}, {0, 320, 1, 0, 320},     {-1, -1, 1, -1, -1},
        {568, 320, 0, 568, 320}, {568, 320, 5, 568, 320},
    };
    for (const Case& c : cases)
    {
        state.requestedWidth = c.width;
        state.requestedHeight = c.height;
        ApplyScreenAspectFix(c.orientation);
        EXPECT_EQ(state.requestedWidth, c.expectedWidth) << c.width << "x" << c.height << " " << c.orientation;
        EXPECT_EQ(state.requestedHeight, c.expectedHeight);
    }
    // The sides are chosen one by one: the width of 0 falls back to the reported 1136, while the
    // requested 320 stands although 640 was reported.
    state.requestedWidth = 0;
    state.requestedHeight = 320;
    UpdateScreenSize(1136, 640, 3);
    EXPECT_EQ(state.currentWidth, 1136);
    EXPECT_EQ(state.currentHeight, 320);
}

TEST_F(ScreenStateTest, TheRequestedOrientationIsThePendingOneElseTheCurrent)
{
    ScreenState& state = GetScreenState();
    UpdateScreenSize(1136, 640, 4);
    // Storing an orientation is not enough. Until the pending flag is set, the current orientation
    // of 4 is the answer.
    state.requestedOrientation = 1;
    EXPECT_EQ(GetRequestedScreenOrientation(), 4) << "nothing pending";
    state.orientationRequestPending = 1;
    EXPECT_EQ(GetRequestedScreenOrientation(), 1);
    SetScreenSize(568, 320);
    EXPECT_EQ(state.currentWidth, 568);
    EXPECT_EQ(state.currentHeight, 320);
    EXPECT_EQ(state.actualWidth, 1136) << "the views' size stays";
}

// The launch screen may report a portrait-shaped screen before the game view is laid out in landscape;
// the cameras registered meanwhile must not keep the portrait aspect once the surface is rebuilt.
TEST_F(ScreenStateTest, RebuildingTheSurfaceGivesTheCamerasFollowingTheScreenItsShape)
{
    // The cameras ask for the screen size through this hook, so it has to be installed before the
    // first aspect is worked out.
    RenderTextureCameraHooks hooks;
    hooks.getScreenSize = [](int* width, int* height)
    {
        *width = GetScreenState().currentWidth;
        *height = GetScreenState().currentHeight;
    };
    SetRenderTextureCameraHooks(hooks);
    std::vector<GameObject*> hosts;
    auto makeCamera = [&hosts](bool active)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
        Camera* camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
        // Activation is what brings a camera into the render list, so the inactive one misses the
        // later size change.
        if (active)
            host->Activate();
        hosts.push_back(host);
        return camera;
    };

    SetScreenSize(640, 1136);
    Camera* following = makeCamera(true);
    Camera* fixed = makeCamera(true);
    // An aspect set by hand cuts the camera loose from the screen's shape until it is reset.
    fixed->SetAspect(2.0f);
    Camera* inactive = makeCamera(false);
    // Takes its aspect from the portrait size in force now, about 0.563, and still has it at the
    // end.
    inactive->ResetAspect();
    ASSERT_FLOAT_EQ(following->GetAspect(), 640.0f / 1136.0f);

    SetScreenSize(1136, 640);
    // The following camera goes from about 0.563 to 1.775 without a call on the camera itself.
    EXPECT_FLOAT_EQ(following->GetAspect(), 1136.0f / 640.0f);
    EXPECT_FLOAT_EQ(fixed->GetAspect(), 2.0f) << "a script's aspect stays";
    EXPECT_FLOAT_EQ(inactive->GetAspect(), 640.0f / 1136.0f) << "only the render list's cameras are told";

    for (GameObject* host : hosts)
        DestroyObjectImmediateChecked(host, true);
    // The render list and the hooks outlive the case, so both are emptied once the cameras are
    // gone.
    GetCameraRenderList().ClearCameras();
    SetRenderTextureCameraHooks(RenderTextureCameraHooks());
}
