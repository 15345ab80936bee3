/*
 * Checks the geometry of a camera: its pixel rectangle and aspect, the conversions between world,
 * screen and viewport, the projection, view and culling matrices, and the motion kept from frame
 * to frame. Most tests use one activated camera on a 1000 x 500 target, change its settings or
 * transform, and compare the results with matrices or points worked out by hand. Several tests
 * build on settings made earlier in the same body, so the order of their steps matters. The last
 * test needs no camera object and reads back what was sent to a recording device.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The axes are compared one by one, so a failure names the component that is off.
void ExpectCameraNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The tolerance is absolute and the same for all 16 elements, so large depth terms are held to it
// as strictly as small ones.
void ExpectCameraMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// A camera at the origin looking along +z, drawing into a 1000 x 500 colour buffer.
class CameraGeometry : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Transform = static_cast<Transform*>(AddComponent(*m_Host, Transform::GetClassTypeRecord()));
        m_Camera = static_cast<Camera*>(AddComponent(*m_Host, Camera::GetClassTypeRecord()));
        m_Host->Activate();
        // 1000 over 500 gives the aspect of 2 that the expected values below are built on. The
        // surface is a fixture member, so the address handed to the camera stays valid until the
        // camera is destroyed.
        m_Surface.width = 1000;
        m_Surface.height = 500;
        m_Surface.backBuffer = 0;
        RenderSurfaceBase* color = &m_Surface;
        m_Camera->SetTargetBuffers(nullptr, 1, &color, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyObjectImmediateChecked(m_Host, true);
        // The render list outlives the fixture, so it is emptied here and the next test starts
        // without cameras from this one.
        GetCameraRenderList().ClearCameras();
    }
    void MakeOrthographic()
    {
        m_Camera->SetOrthographic(true);
        // The size is half the visible height: 5 shows 10 units from bottom to top and, at aspect
        // 2, 20 from left to right.
        m_Camera->SetOrthographicSize(5.0f);
    }
    // Sets the angle only and does not leave orthographic mode; tests that come from
    // MakeOrthographic call SetOrthographic(false) first. At 90 degrees the half height equals the
    // distance, since tan(45) is 1.
    void MakePerspective() { m_Camera->SetFieldOfView(90.0f); }

    GameObject* m_Host = nullptr;
    Transform* m_Transform = nullptr;
    Camera* m_Camera = nullptr;
    RenderSurfaceBase m_Surface = {};
};
} // namespace

TEST_F(CameraGeometry, PixelRectanglesAreClippedToTheTargetAndGiveTheAspect)
{
    struct Case
    {
        Rectf viewport;
        Rectf pixels;
        float aspect;
    };
    // The viewport is scaled to pixels, then cut to the target, and the aspect comes from what is
    // left. The third row spans x 800 to 1300, is cut at 1000 and keeps 200 x 500, hence 0.4. The
    // fourth spans x -250 to 250 and y 250 to 750, which leaves a 250 x 250 square.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), Rectf(0, 0, 1000, 500), 2.0f},
        {Rectf(0.5f, 0, 0.5f, 1), Rectf(500, 0, 500, 500), 1.0f},
        {Rectf(0.8f, 0, 0.5f, 1), Rectf(800, 0, 200, 500), 0.4f},
        {Rectf(-0.25f, 0.5f, 0.5f, 1), Rectf(0, 250, 250, 250), 1.0f},
        // No height: aspect 1.
        {Rectf(0, 0, 1, 0), Rectf(0, 0, 1000, 0), 1.0f},
        {Rectf(0, 1.5f, 1, 1), Rectf(0, 750, 1000, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.viewport.x << "," << c.viewport.y << "," << c.viewport.width
                                        << "," << c.viewport.height);
        m_Camera->SetNormalizedViewportRect(c.viewport);
        const Rectf pixels = m_Camera->GetPixelRect();
        EXPECT_FLOAT_EQ(pixels.x, c.pixels.x);
        EXPECT_FLOAT_EQ(pixels.y, c.pixels.y);
        EXPECT_FLOAT_EQ(pixels.width, c.pixels.width);
        EXPECT_FLOAT_EQ(pixels.height, c.pixels.height);
        EXPECT_FLOAT_EQ(m_Camera->GetAspect(), c.aspect);
    }
    // An explicit aspect stays until reset.
    m_Camera->SetAspect(3.0f);
    // The full viewport would give 2 by itself, so a result of 3 shows that the explicit aspect
    // survives a viewport change.
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    EXPECT_EQ(m_Camera->GetAspect(), 3.0f);
    m_Camera->ResetAspect();
    EXPECT_EQ(m_Camera->GetAspect(), 2.0f);
}

TEST(CameraRectangles, RoundingToWholePixelsTruncatesTheFarEdge)
{
    struct Case
    {
        Rectf rect;
        RectInt rounded;
    };
    // Position and far edge are rounded separately and the size is their difference. In the first
    // row x 0.4 becomes 0 and the far edge 10.6 becomes 11, so the width is 11; y 0.6 becomes 1
    // and 10.8 becomes 11, so the height is 10 although both sizes are 10.2. In the last row the
    // far edge -2.2 plus 0.5 is -1.7, truncated to -1, and -1 - (-3) gives 2; a floor would give
    // 1.
    const Case cases[] = {
        {Rectf(0.4f, 0.6f, 10.2f, 10.2f), {0, 1, 11, 10}},
        {Rectf(0, 0, 1136, 640), {0, 0, 1136, 640}},
        {Rectf(99.5f, 10.49f, 0.5f, 0.02f), {100, 10, 0, 1}},
        // The far edge is truncated, not floored: left of zero they differ.
        {Rectf(-3.2f, -0.4f, 1.0f, 1.0f), {-3, 0, 2, 1}},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RoundRectToIntRect(c.rect);
        EXPECT_EQ(r.x, c.rounded.x) << c.rect.x;
        EXPECT_EQ(r.y, c.rounded.y) << c.rect.y;
        EXPECT_EQ(r.width, c.rounded.width) << c.rect.x;
        EXPECT_EQ(r.height, c.rounded.height) << c.rect.y;
    }
}

TEST_F(CameraGeometry, ValidityForRenderingNeedsAViewportDepthAndAnAngle)
{
    struct Case
    {
        const char* what;
        bool orthographic;
        Rectf viewport;
        float nearClip, farClip, fov, size;
        bool valid;
    };
    // Each failing row breaks one condition of a camera that is otherwise good. A viewport that
    // only touches the target, such as one starting at x = 1, has no pixels left and fails, while
    // one that is partly outside passes. The field of view counts for perspective alone: the
    // orthographic row with an angle of 0 is valid.
    const Case cases[] = {
        {"ordinary", false, Rectf(0, 0, 1, 1), 0.3f, 1000, 60, 5, true},
        {"near equals far", false, Rectf(0, 0, 1, 1), 5, 5, 60, 5, false},
        {"no width", false, Rectf(0, 0, 0, 1), 0.3f, 1000, 60, 5, false},
        {"starts right of the target", false, Rectf(1, 0, 0.5f, 1), 0.3f, 1000, 60, 5, false},
        {"ends left of the target", false, Rectf(-0.5f, 0, 0.5f, 1), 0.3f, 1000, 60, 5, false},
        {"ends below the target", false, Rectf(0, -1, 1, 1), 0.3f, 1000, 60, 5, false},
        {"perspective at the eye", false, Rectf(0, 0, 1, 1), 0, 1000, 60, 5, false},
        {"no field of view", false, Rectf(0, 0, 1, 1), 0.3f, 1000, 0, 5, false},
        {"orthographic at the eye", true, Rectf(0, 0, 1, 1), 0, 1000, 60, 5, true},
        {"orthographic behind the eye", true, Rectf(0, 0, 1, 1), -4, 10, 0, 5, true},
        {"no orthographic size", true, Rectf(0, 0, 1, 1), 0.3f, 1000, 60, 0, false},
        {"partly off the target", false, Rectf(0.9f, 0.9f, 0.5f, 0.5f), 0.3f, 1000, 60, 5, true},
    };
    for (const Case& c : cases)
    {
        // The settings are all written again for each row, so nothing carries over from the row
        // before.
        m_Camera->SetOrthographic(c.orthographic);
        m_Camera->SetNormalizedViewportRect(c.viewport);
        m_Camera->SetNearClipPlane(c.nearClip);
        m_Camera->SetFarClipPlane(c.farClip);
        m_Camera->SetFieldOfView(c.fov);
        m_Camera->SetOrthographicSize(c.size);
        EXPECT_EQ(m_Camera->IsValidForRendering(), c.valid) << c.what;
    }
}

TEST_F(CameraGeometry, PointsConvertBetweenWorldScreenAndViewportOnBothProjections)
{
    // Orthographic size 5 with aspect 2 shows x -10..10 and y -5..5; a 90-degree perspective shows at
    // distance 10 x -20..20 and y -10..10. Both put the chosen world point at the same screen point.
    struct Case
    {
        bool orthographic;
        Vector3f world;
        Vector3f screen;
        Vector3f viewport;
    };
    // The first row by hand: x 5 lies 15 units into a width of 20 and y 2.5 lies 7.5 into a height
    // of 10, both 0.75, which is pixel 750 and 375. Perspective reaches the same pixel with (10,
    // 5, 10), as 30 of 40 and 15 of 20. The z of screen and viewport points is the distance in
    // front of the eye, not a depth between 0 and 1.
    const Case cases[] = {
        {true, Vector3f(5, 2.5f, 10), Vector3f(750, 375, 10), Vector3f(0.75f, 0.75f, 10)},
        {true, Vector3f(-10, -5, 3), Vector3f(0, 0, 3), Vector3f(0, 0, 3)},
        {true, Vector3f(0, 0, 500), Vector3f(500, 250, 500), Vector3f(0.5f, 0.5f, 500)},
        {false, Vector3f(10, 5, 10), Vector3f(750, 375, 10), Vector3f(0.75f, 0.75f, 10)},
        {false, Vector3f(-2, -1, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)},
        {false, Vector3f(0, 0, 500), Vector3f(500, 250, 500), Vector3f(0.5f, 0.5f, 500)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.orthographic ? "orthographic " : "perspective ") << c.world.x
                                        << "," << c.world.y << "," << c.world.z);
        if (c.orthographic)
            MakeOrthographic();
        else
        {
            m_Camera->SetOrthographic(false);
            MakePerspective();
        }
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag alone.
        bool projected = false;
        ExpectCameraNear(m_Camera->WorldToScreenPoint(c.world, &projected), c.screen, 1e-2f);
        EXPECT_TRUE(projected);
        ExpectCameraNear(m_Camera->WorldToViewportPoint(c.world), c.viewport, 1e-4f);
        ExpectCameraNear(m_Camera->ScreenToViewportPoint(c.screen), c.viewport, 1e-5f);
        // The error of the way back grows with distance, so the tolerance does too: about 0.0011
        // at z = 1 and 0.051 at z = 500.
        const float tolerance = c.world.z * 1e-4f + 1e-3f;
        ExpectCameraNear(m_Camera->ScreenToWorldPoint(c.screen), c.world, tolerance);
        ExpectCameraNear(m_Camera->ViewportToWorldPoint(c.viewport), c.world, tolerance);

        // Rays start on the near plane and pass through the point; orthographic ones all run along the view.
        const Ray ray = m_Camera->ScreenPointToRay(Vector2f(c.screen.x, c.screen.y));
        // 0.3 is the camera's near plane here; this test does not set one.
        EXPECT_NEAR(ray.origin.z, 0.3f, 1e-3f);
        const Vector3f toPoint = Normalize(c.world - ray.origin);
        ExpectCameraNear(ray.direction, c.orthographic ? Vector3f(0, 0, 1) : toPoint, 1e-3f);
    }

    // Behind a perspective camera z is negative; in its plane there is no screen point.
    bool projected = true;
    EXPECT_LT(m_Camera->WorldToScreenPoint(Vector3f(1, 1, -5), &projected).z, 0.0f);
    EXPECT_TRUE(projected);
    // A point with z = 0 in view space has no perspective divide, so the call reports false and
    // returns the zero vector.
    EXPECT_EQ(m_Camera->WorldToScreenPoint(Vector3f(3, 0, 0), &projected), Vector3f(0, 0, 0));
    EXPECT_FALSE(projected);

    // The bottom edge at the far plane: 2 x far x tan(45) x aspect wide, and 20 for the orthographic view.
    EXPECT_NEAR(m_Camera->GetFarPlaneWidth(), 4000.0f, 0.5f);
    // The orthographic width is 2 x 5 x 2 and does not depend on the far plane; in the perspective
    // line above it does.
    MakeOrthographic();
    EXPECT_NEAR(m_Camera->GetFarPlaneWidth(), 20.0f, 1e-3f);
}

TEST_F(CameraGeometry, ViewportToCameraPointUsesItsOwnDepthTerm)
{
    // The depth of the clip point is 2 (z - near) / far - 1; the result's z is the viewport z.
    const Vector3f viewport(0.75f, 0.25f, 10.0f);
    // These repeat the clip planes the camera has without being set, and must be changed together
    // with them.
    const float nearClip = 0.3f, farClip = 1000.0f;
    const double ndcZ = 2.0 * (viewport.z - nearClip) / farClip - 1.0;

    MakeOrthographic();
    // Viewport 0.75 and 0.25 are 0.5 and -0.5 in clip space, times the half extents 10 and 5.
    ExpectCameraNear(m_Camera->ViewportToCameraPoint(viewport), Vector3f(5, -2.5f, 10), 1e-4f);

    m_Camera->SetOrthographic(false);
    MakePerspective();
    // The camera-space point of a perspective projection with that depth: z = -B / (A + ndcZ).
    const double a = (nearClip + farClip) / double(nearClip - farClip);
    const double b = 2.0 * nearClip * farClip / double(nearClip - farClip);
    // With these planes ndcZ is about -0.981, a about -1.0006 and b about -0.600, so z comes to
    // about -0.303. The expected point is then close to (0.303, -0.151, 10): x and y belong to a
    // depth just beyond the near plane, while z repeats the input.
    const double z = -b / (a + ndcZ);
    const Vector3f want(float(0.5 * 2.0 * -z), float(-0.5 * -z), viewport.z);
    ExpectCameraNear(m_Camera->ViewportToCameraPoint(viewport), want, 1e-3f);
    // Not the point at distance 10: the depth term is the formula's, not the view distance.
    EXPECT_GT(std::fabs(want.x - 10.0f), 1.0f);
}

TEST_F(CameraGeometry, MatricesFollowTheSettingsUntilAScriptSetsThem)
{
    MakePerspective();
    Matrix4x4f expected;
    expected.SetPerspective(90.0f, 2.0f, 0.3f, 1000.0f);
    ExpectCameraMatrixNear(m_Camera->GetProjectionMatrix(), expected);
    m_Camera->SetNearClipPlane(1.0f);
    expected.SetPerspective(90.0f, 2.0f, 1.0f, 1000.0f);
    ExpectCameraMatrixNear(m_Camera->GetProjectionMatrix(), expected);
    // The near plane in use follows the setting while the projection is implicit.
    EXPECT_FLOAT_EQ(m_Camera->GetProjectionNear(), 1.0f);

    // A script's projection stays, settings changes notwithstanding, and gives the planes in use.
    Matrix4x4f scripted;
    scripted.SetPerspective(40.0f, 1.5f, 2.0f, 50.0f);
    m_Camera->SetProjectionMatrix(scripted);
    // These settings do not touch the scripted matrix, but they are stored: the 0.5 and the 10
    // degrees come into force at ResetProjectionMatrix below.
    m_Camera->SetNearClipPlane(0.5f);
    m_Camera->SetFieldOfView(10.0f);
    ExpectCameraMatrixNear(m_Camera->GetProjectionMatrix(), scripted);
    ExpectCameraMatrixNear(m_Camera->GetNonJitteredProjectionMatrix(), scripted);
    EXPECT_NEAR(m_Camera->GetProjectionNear(), 2.0f, 1e-4f);
    EXPECT_NEAR(m_Camera->GetProjectionFar(), 50.0f, 1e-2f);
    // The skybox's near refit keeps the far plane and the angles.
    const Matrix4x4f refit = m_Camera->GetProjectionWithNear(4.0f);
    EXPECT_NEAR(refit.Get(0, 0), scripted.Get(0, 0), 1e-5f);
    EXPECT_NEAR(refit.Get(1, 1), scripted.Get(1, 1), 1e-5f);
    // Near and far enter the matrix only through elements (2, 2) and (2, 3). With near 4 and the
    // script's far of 50 they are 54 / -46, about -1.174, and 400 / -46, about -8.696.
    EXPECT_NEAR(refit.Get(2, 2), (4.0f + 50.0f) / (4.0f - 50.0f), 1e-5f);
    EXPECT_NEAR(refit.Get(2, 3), 2.0f * 4.0f * 50.0f / (4.0f - 50.0f), 1e-3f);

    // An oblique matrix leaves the unjittered projection as it was.
    Matrix4x4f oblique = scripted;
    // A non-zero element (2, 0) tilts the near plane, which makes the projection oblique.
    oblique.Get(2, 0) = 0.25f;
    m_Camera->SetProjectionMatrix(oblique);
    ExpectCameraMatrixNear(m_Camera->GetProjectionMatrix(), oblique);
    ExpectCameraMatrixNear(m_Camera->GetNonJitteredProjectionMatrix(), scripted);
    // For the oblique matrix the near plane is the 0.5 of the settings, not the 2 that the
    // scripted matrix gave before.
    EXPECT_EQ(m_Camera->GetProjectionNear(), 0.5f);

    m_Camera->ResetProjectionMatrix();
    // Angle and near plane are the ones set while the script's matrix was in force; aspect and far
    // plane were not changed.
    expected.SetPerspective(10.0f, 2.0f, 0.5f, 1000.0f);
    ExpectCameraMatrixNear(m_Camera->GetProjectionMatrix(), expected);
    ExpectCameraMatrixNear(m_Camera->GetNonJitteredProjectionMatrix(), expected);

    // The orthographic refit gets new depth terms only.
    MakeOrthographic();
    const Matrix4x4f ortho = m_Camera->GetProjectionWithNear(10.0f);
    EXPECT_NEAR(ortho.Get(0, 0), m_Camera->GetProjectionMatrix().Get(0, 0), 1e-6f);
    EXPECT_NEAR(ortho.Get(2, 2), -2.0f / (1000.0f - 10.0f), 1e-7f);
    EXPECT_NEAR(ortho.Get(2, 3), -(10.0f + 1000.0f) / (1000.0f - 10.0f), 1e-5f);

    // The view: a script's matrix stays while the transform moves, until reset.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -7));
    m_Camera->SetWorldToCameraMatrix(view);
    // The move to x = 4 has no effect on the scripted view, and shows only after the reset, when
    // world x = 4 maps to 0.
    m_Transform->SetPosition(Vector3f(4, 0, 0));
    ExpectCameraMatrixNear(m_Camera->GetWorldToCameraMatrix(), view);
    // The camera-to-world matrix is the inverse of the script's, so a translation of -7 puts the
    // eye at +7.
    ExpectCameraNear(m_Camera->GetCameraToWorldMatrix().GetPosition(), Vector3f(0, 0, 7), 1e-5f);
    Matrix4x4f viewProjection = m_Camera->GetProjectionMatrix();
    // Projection on the left, view on the right: a point goes through the view first.
    viewProjection *= view;
    ExpectCameraMatrixNear(m_Camera->GetViewProjectionMatrix(), viewProjection);
    m_Camera->ResetWorldToCameraMatrix();
    EXPECT_NEAR(m_Camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(4, 0, 0)).x, 0.0f, 1e-6f);
    EXPECT_NEAR(m_Camera->GetMatrices().position.x, 4.0f, 1e-6f);
}

TEST_F(CameraGeometry, TheCullingMatrixFollowsTheViewProjectionWhileImplicit)
{
    MakePerspective();
    ExpectCameraMatrixNear(m_Camera->GetCullingMatrix(), m_Camera->GetViewProjectionMatrix());
    m_Transform->SetPosition(Vector3f(0, 3, 0));
    // Transform and projection both change here, so a culling matrix that followed just one of
    // them would fail.
    m_Camera->SetFarClipPlane(40.0f);
    ExpectCameraMatrixNear(m_Camera->GetCullingMatrix(), m_Camera->GetViewProjectionMatrix());

    Matrix4x4f fixed;
    // A plain scale resembles no view-projection of this camera, so it cannot pass for the
    // implicit matrix.
    fixed.SetScale(Vector3f(2, 2, 2));
    m_Camera->SetCullingMatrix(fixed);
    m_Transform->SetPosition(Vector3f(5, 3, 0));
    ExpectCameraMatrixNear(m_Camera->GetCullingMatrix(), fixed);
    EXPECT_FALSE(m_Camera->IsCullingMatrixImplicit());
    m_Camera->ResetCullingMatrix();
    ExpectCameraMatrixNear(m_Camera->GetCullingMatrix(), m_Camera->GetViewProjectionMatrix());

    // Saved matrices come back with their implicit flags.
    Camera::SavedMatrices saved;
    m_Camera->SaveMatrices(saved);
    Matrix4x4f other;
    other.SetScale(Vector3f(3, 3, 3));
    m_Camera->SetProjectionMatrix(other);
    m_Camera->SetWorldToCameraMatrix(other);
    m_Camera->RestoreMatrices(saved);
    // The new angle reaches the projection only if the restore also brought back the implicit
    // flag; with the matrix alone restored, the old angle would remain. The far plane of 40 comes
    // from earlier in this test.
    m_Camera->SetFieldOfView(30.0f);
    Matrix4x4f expected;
    expected.SetPerspective(30.0f, 2.0f, 0.3f, 40.0f);
    ExpectCameraMatrixNear(m_Camera->GetProjectionMatrix(), expected);
}

TEST_F(CameraGeometry, VelocityAndPreviousMatricesAcrossTwoFrames)
{
    MakePerspective();
    // Registration starts the motion: no velocity, previous = current = the present view-projection.
    m_Transform->SetPosition(Vector3f(1, 0, 0));
    // The fixture activated the camera at the origin. Registering again after the move makes (1,
    // 0, 0) the start, so the step from the origin does not count as velocity.
    m_Camera->UnregisterFromManager();
    m_Camera->RegisterWithManager();
    EXPECT_EQ(m_Camera->GetVelocity(), Vector3f(0, 0, 0));
    const Matrix4x4f first = m_Camera->GetViewProjectionMatrix();
    ExpectCameraMatrixNear(m_Camera->GetPreviousViewProjection(), first);
    ExpectCameraMatrixNear(m_Camera->GetCurrentViewProjection(), first);
    ExpectCameraMatrixNear(m_Camera->GetMotionProjection(), m_Camera->GetProjectionMatrix());

    // Frame one: moved 2 along x at 30 frames a second.
    m_Transform->SetPosition(Vector3f(3, 0, 0));
    // The argument is the inverse of the frame time, so 2 units times 30 gives 60 units a second.
    m_Camera->UpdateVelocity(30.0f);
    ExpectCameraNear(m_Camera->GetVelocity(), Vector3f(60, 0, 0), 1e-4f);
    const Matrix4x4f second = m_Camera->GetViewProjectionMatrix();
    // Storing must come before the new current matrix is set: it moves the current one to
    // previous, and the other way round previous would equal second and the motion would be lost.
    m_Camera->StorePreviousViewProjection();
    m_Camera->SetCurrentViewProjection(second);
    ExpectCameraMatrixNear(m_Camera->GetPreviousViewProjection(), first);
    ExpectCameraMatrixNear(m_Camera->GetCurrentViewProjection(), second);

    // Frame two: 1 along y at a delta of a tenth of a second.
    m_Transform->SetPosition(Vector3f(3, 1, 0));
    // The distance is counted from the position at the last update, so only the step along y
    // shows: 1 times 10.
    m_Camera->UpdateVelocity(10.0f);
    ExpectCameraNear(m_Camera->GetVelocity(), Vector3f(0, 10, 0), 1e-4f);
    m_Camera->StorePreviousViewProjection();
    m_Camera->SetCurrentViewProjection(m_Camera->GetViewProjectionMatrix());
    ExpectCameraMatrixNear(m_Camera->GetPreviousViewProjection(), second);

    Matrix4x4f custom;
    custom.SetScale(Vector3f(1, 2, 3));
    m_Camera->SetCustomMotionProjection(custom);
    ExpectCameraMatrixNear(m_Camera->GetMotionProjection(), custom);
    // The reset also drops the custom motion projection, and the camera's own projection serves
    // again.
    m_Camera->ResetPreviousMatrices();
    ExpectCameraMatrixNear(m_Camera->GetMotionProjection(), m_Camera->GetProjectionMatrix());
}

TEST(CameraDeviceMatrices, ThePixelMatrixAndTheClipPlanesGoToTheDevice)
{
    RecordingGfxDevice device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view);
    LoadPixelMatrixForRect(Rectf(10, 20, 100, 50), device, false);
    Matrix4x4f want;
    // The rectangle's far edges are 10 + 100 and 20 + 50. The flag in the call above is false, so
    // the view set on the device stays; with true it becomes the identity.
    want.SetOrtho(10, 110, 20, 70, -1, 100);
    ExpectCameraMatrixNear(device.GetProjectionMatrix(), want);
    ExpectCameraMatrixNear(device.GetViewMatrix(), view);
    LoadPixelMatrixForRect(Rectf(10, 20, 100, 50), device, true);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectCameraMatrixNear(device.GetViewMatrix(), identity);

    // The world clip planes of that pixel box: x from 10 to 110, y from 20 to 70, z from 1 to -100.
    Camera::SetCameraClipPlanesOnDevice(device);
    int first = -1;
    // Without a valid first index the reads below would start at -1, so the test stops here.
    ASSERT_TRUE(FindBuiltinVectorParam("plimo_CameraWorldClipPlanes0", &first));
    // Normals point inwards and w is the offset: x - 10 is zero on the left edge and positive
    // inside, and -x + 110 does the same for the right edge. The six planes lie in consecutive
    // parameters, in this order.
    const Vector4f planes[6] = {Vector4f(1, 0, 0, -10), Vector4f(-1, 0, 0, 110), Vector4f(0, 1, 0, -20),
                                Vector4f(0, -1, 0, 70), Vector4f(0, 0, -1, 1),   Vector4f(0, 0, 1, 100)};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const BuiltinVector& plane = device.GetBuiltinVector(first + i);
        EXPECT_NEAR(plane.x, planes[i].x, 1e-5f);
        EXPECT_NEAR(plane.y, planes[i].y, 1e-5f);
        EXPECT_NEAR(plane.z, planes[i].z, 1e-5f);
        EXPECT_NEAR(plane.w, planes[i].w, 1e-3f);
    }
}
