/*
 * Drives GUIClipStack as a GUI event would: BeginPass opens the top-level entry, SetMatrix and
 * Push rewrite the event's mouse position into local coordinates, and Pop and EndPass unwind them.
 * The checks read the event, the stack's public fields and the current scale and clip rectangle,
 * which free functions expose outside any one stack. Most cases need no device. The repaint case
 * builds a job system, a device and a screen manager, and must take them down again because they
 * outlive the test body.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIClipStack.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

// The delta is a fixed, non-zero (4, 2), so a test can tell whether a pass or a push has altered
// it.
InputEvent MouseEvent(float x, float y, int32_t type = InputEvent::kMouseDown)
{
    InputEvent event(0);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(4.0f, 2.0f);
    return event;
}

// A GUI matrix scaling x and y by the same factor, then moving by (x, y).
Matrix4x4f ScaleAndMove(float scale, float x = 0.0f, float y = 0.0f)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Get takes the row and then the column, so the translation goes in the last column. The z
    // scale stays 1, which keeps the matrix invertible for a non-zero scale.
    matrix.Get(0, 0) = matrix.Get(1, 1) = scale;
    matrix.Get(0, 3) = x;
    matrix.Get(1, 3) = y;
    return matrix;
}

// The null device keeps no viewport: this one remembers the last.
class ViewportDevice final : public NullGfxDevice
{
public:
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() override { return m_Viewport; }

private:
    RectInt m_Viewport{0, 0, 0, 0};
};

// Matches the device factory's signature; the argument is ignored and the caller takes over the
// new device.
GfxDevice* MakeViewportDevice(int)
{
    return PLIMO_NEW(ViewportDevice, kMemGfxDevice)();
}
} // namespace

TEST(GUIClipStack, ATopLevelPassKeepsAbsoluteCoordinates)
{
    GUIClipStack clip;
    InputEvent event = MouseEvent(100.0f, 50.0f);
    clip.BeginPass(event);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 100.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 50.0f);
    EXPECT_FLOAT_EQ(event.delta.x, 4.0f);
    // The top-level clip runs from -10000 to 30000 on both axes, so ordinary screen points such as
    // (100, 50) lie inside it and are not shifted by its origin.
    ExpectRect(clip.visibleRect, -10000.0f, -10000.0f, 40000.0f, 40000.0f);
    EXPECT_EQ(clip.mouseInsideClip, 1);
    EXPECT_EQ(clip.entries.size(), 1u);
    clip.EndPass(event);
    EXPECT_TRUE(clip.entries.empty());
    EXPECT_FLOAT_EQ(event.mousePosition.x, 100.0f);
}

namespace
{
// Compares bytes because == would call 0.0 and -0.0 equal and a NaN different from itself.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
} // namespace

// A pass that never sets a matrix takes its points as an explicit identity matrix does, bit for bit,
// also for signed zeros, huge values (a lifted touch's second up event), infinities and NaN.
TEST(GUIClipStack, WithoutAMatrixPointsMapAsThroughTheIdentity)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An identity product is not a plain copy in floating point: 0 * inf gives NaN, and -0.0 + 0.0
    // gives +0.0. These points would expose a shortcut for the no-matrix case that skips such
    // effects. 3.4028235e38 is the largest finite float.
    const Vector2f points[] = {{100.0f, 50.0f}, {-0.0f, 0.0f},  {0.0f, -0.0f},     {-12.5f, -7.25f},
                               {3.4028235e38f, 3.4028235e38f}, {inf, 3.0f},   {3.0f, -inf}, {nan, 1.0f}};
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const Vector2f& point : points)
    {
        GUIClipStack plain, explicitIdentity;
        InputEvent a = MouseEvent(point.x, point.y);
        InputEvent b = a;
        plain.BeginPass(a);
        explicitIdentity.BeginPass(b);
        explicitIdentity.SetMatrix(b, identity);
        Vector2f scrollA(0.0f, 0.0f), scrollB(0.0f, 0.0f);
        // Each stack gets its own scroll variable, because Push may write a corrected value back
        // into it.
        plain.Push(a, Rectf(-20.0f, 10.0f, 300.0f, 200.0f), scrollA, Vector2f(0.0f, 0.0f), false);
        explicitIdentity.Push(b, Rectf(-20.0f, 10.0f, 300.0f, 200.0f), scrollB, Vector2f(0.0f, 0.0f), false);
        EXPECT_TRUE(SameBits(a.mousePosition.x, b.mousePosition.x)) << point.x << " " << point.y;
        EXPECT_TRUE(SameBits(a.mousePosition.y, b.mousePosition.y)) << point.x << " " << point.y;
        EXPECT_TRUE(SameBits(a.delta.x, b.delta.x)) << point.x << " " << point.y;
        EXPECT_TRUE(SameBits(a.delta.y, b.delta.y)) << point.x << " " << point.y;
        EXPECT_EQ(plain.mouseInsideClip, explicitIdentity.mouseInsideClip) << point.x << " " << point.y;
        // Maps the raw point as well, so the direct conversion is compared apart from the one that
        // rewrites the event.
        const Vector2f localA = plain.AbsoluteToLocal(point), localB = explicitIdentity.AbsoluteToLocal(point);
        EXPECT_TRUE(SameBits(localA.x, localB.x) && SameBits(localA.y, localB.y)) << point.x << " " << point.y;
    }
}

// A matrix set in one pass is gone at the next: the next pass starts from the identity again.
TEST(GUIClipStack, AMatrixLastsOnlyForItsPass)
{
    GUIClipStack clip;
    InputEvent event = MouseEvent(40.0f, 30.0f);
    clip.BeginPass(event);
    clip.SetMatrix(event, ScaleAndMove(2.0f));
    // The position goes through the inverse matrix: 40 / 2 = 20.
    EXPECT_FLOAT_EQ(event.mousePosition.x, 20.0f);
    EXPECT_FLOAT_EQ(GetCurrentGUIScale(), 2.0f);
    clip.EndPass(event);

    InputEvent next = MouseEvent(40.0f, 30.0f);
    clip.BeginPass(next);
    EXPECT_FLOAT_EQ(next.mousePosition.x, 40.0f);
    EXPECT_FLOAT_EQ(clip.guiMatrix.Get(0, 0), 1.0f);
    // The cached inverse has to be reset along with the matrix, or points would still be halved in
    // the new pass.
    EXPECT_FLOAT_EQ(clip.inverseFullMatrix.Get(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(GetCurrentGUIScale(), 1.0f);
    ExpectRect(clip.visibleRect, -10000.0f, -10000.0f, 40000.0f, 40000.0f);
    clip.EndPass(next);
}

TEST(GUIClipStack, PushCutsAtTheEnclosingClipAndCorrectsTheScroll)
{
    GUIClipStack clip;
    InputEvent event = MouseEvent(30.0f, 30.0f);
    clip.BeginPass(event);
    Vector2f scroll(0.0f, 0.0f);
    // The clip starts at 20, so the mouse at absolute 30 becomes local 10.
    clip.Push(event, Rectf(20.0f, 20.0f, 100.0f, 100.0f), scroll, Vector2f(0.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 10.0f);
    EXPECT_EQ(clip.mouseInsideClip, 1);

    // Starting left of and above the clip: cut to it, the scroll reduced by the cut.
    Vector2f inner(0.0f, 0.0f);
    // The rectangle is relative to the enclosing clip at (20, 20), so it spans 15 to 65 in x and
    // 12 to 62 in y. Cutting both at 20 leaves a width of 45 and a height of 42.
    clip.Push(event, Rectf(-5.0f, -8.0f, 50.0f, 50.0f), inner, Vector2f(0.0f, 0.0f), false);
    ExpectRect(clip.entries.back().clipRect, 20.0f, 20.0f, 45.0f, 42.0f);
    EXPECT_FLOAT_EQ(inner.x, -5.0f);
    EXPECT_FLOAT_EQ(inner.y, -8.0f);
    // Content stays in place: the mouse at absolute 30 is local 15.
    EXPECT_FLOAT_EQ(event.mousePosition.x, 15.0f);
    clip.Pop(event);

    // Entirely outside: zero size, not negative, and the mouse is outside.
    Vector2f outside(0.0f, 0.0f);
    // Relative to the outer clip this starts at absolute 520, far beyond that clip's right and
    // bottom edges at 120.
    clip.Push(event, Rectf(500.0f, 500.0f, 10.0f, 10.0f), outside, Vector2f(0.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(clip.entries.back().clipRect.width, 0.0f);
    EXPECT_FLOAT_EQ(clip.entries.back().clipRect.height, 0.0f);
    EXPECT_EQ(clip.mouseInsideClip, 0);
    clip.Pop(event);
    clip.Pop(event);
    clip.EndPass(event);
}

TEST(GUIClipStack, AResetOffsetTakesTheMatrixScaleAndTranslationOut)
{
    GUIClipStack clip;
    InputEvent event = MouseEvent(0.0f, 0.0f);
    clip.BeginPass(event);
    clip.SetMatrix(event, ScaleAndMove(2.0f, 10.0f, 20.0f));
    Vector2f scroll(0.0f, 0.0f);
    clip.Push(event, Rectf(0.0f, 0.0f, 100.0f, 50.0f), scroll, Vector2f(1.0f, 1.0f), true);
    // The small addend has to be repeated here: it puts k about eight float steps below 0.5, and
    // EXPECT_FLOAT_EQ accepts only four.
    const float k = 1.0f / (2.0f + 1e-6f);
    EXPECT_FLOAT_EQ(scroll.x, 10.0f * k);
    EXPECT_FLOAT_EQ(scroll.y, 20.0f * k);
    const GUIClipEntry& top = clip.entries.back();
    // The clip shrinks by k about its centre, so half of the lost width goes to each side. With k
    // close to 0.5, the width 100 becomes about 50 and starts at about 25.
    const float x = 100.0f * (1.0f - k) * 0.5f;
    EXPECT_FLOAT_EQ(top.clipRect.x, x);
    EXPECT_FLOAT_EQ(top.clipRect.width, 100.0f * k);
    // The draw offset adds up the render offset passed in, the corrected scroll and the centring
    // shift: about 1 + 5 + 25 = 31.
    EXPECT_FLOAT_EQ(top.drawOffset.x, 1.0f + scroll.x + x);
    EXPECT_FLOAT_EQ(top.transformScale, 2.0f);
    EXPECT_FLOAT_EQ(GetCurrentGUIScale(), 2.0f);
    clip.Pop(event);
    clip.EndPass(event);
}

TEST(GUIClipStack, ErrorsAreReportedAndChangeNothing)
{
    GUIClipStack clip;
    InputEvent event = MouseEvent(5.0f, 5.0f);
    {
        // Each case has a capture in a block of its own, so a message from an earlier case cannot
        // satisfy a later check.
        LogCapture capture;
        Vector2f scroll(0.0f, 0.0f);
        // No pass has begun, so there is no enclosing entry to cut against and the push is
        // refused.
        clip.Push(event, Rectf(0.0f, 0.0f, 1.0f, 1.0f), scroll, Vector2f(0.0f, 0.0f), false);
        EXPECT_TRUE(capture.Contains("GUIClip pushing empty stack not allowed.", kLogModeError));
        EXPECT_TRUE(clip.entries.empty());
    }
    clip.BeginPass(event);
    {
        LogCapture capture;
        // Only the top-level entry is left, and that one belongs to EndPass; Pop must report the
        // call and leave the entry in place.
        clip.Pop(event);
        EXPECT_TRUE(capture.Contains("Invalid GUIClip stack popping", kLogModeError));
        EXPECT_EQ(clip.entries.size(), 1u);
    }
    {
        LogCapture capture;
        Matrix4x4f flat;
        flat.SetIdentity();
        // A zero on the z diagonal makes the determinant 0. The matrix is refused, and the
        // identity from BeginPass stays in force, as the 1 read back below shows.
        flat.Get(2, 2) = 0.0f;
        clip.SetMatrix(event, flat);
        EXPECT_TRUE(capture.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                     "invertible. Did you scale by 0 on Z-axis?",
                                     kLogModeError));
        EXPECT_FLOAT_EQ(clip.guiMatrix.Get(2, 2), 1.0f);
    }
    {
        LogCapture capture;
        Vector2f scroll(0.0f, 0.0f);
        // This push is deliberately left without its Pop, so EndPass finds two entries instead of
        // one.
        clip.Push(event, Rectf(0.0f, 0.0f, 1.0f, 1.0f), scroll, Vector2f(0.0f, 0.0f), false);
        clip.EndPass(event);
        EXPECT_TRUE(capture.Contains("GUI Error: You are pushing more GUIClips than you are popping. Make sure "
                                     "they are balanced)",
                                     kLogModeError));
        // Only a lone top-level entry is removed.
        EXPECT_EQ(clip.entries.size(), 2u);
    }
    // Drops both leftover entries, so the next EndPass meets the opposite imbalance: an empty
    // stack.
    clip.Clear();
    {
        LogCapture capture;
        clip.EndPass(event);
        EXPECT_TRUE(capture.Contains("GUI Error: You are popping more GUIClips than you are pushing. Make sure "
                                     "they are balanced)",
                                     kLogModeError));
    }
    {
        // Ignored and used events are not checked.
        LogCapture capture;
        // The stack is still empty, so the same call would report an error for an event type that
        // is checked.
        event.type = InputEvent::kUsed;
        clip.EndPass(event);
        EXPECT_TRUE(capture.Entries().empty());
    }
}

TEST(GUIClipStack, AScrollWheelKeepsItsDelta)
{
    GUIClipStack clip;
    InputEvent wheel = MouseEvent(40.0f, 40.0f, InputEvent::kScrollWheel);
    wheel.delta = Vector2f(0.0f, 3.0f);
    clip.BeginPass(wheel);
    Vector2f scroll(0.0f, 0.0f);
    // The position is moved into the clip, 40 - 10 = 30, while the wheel's delta is a scroll
    // amount and must not be recomputed from positions.
    clip.Push(wheel, Rectf(10.0f, 10.0f, 100.0f, 100.0f), scroll, Vector2f(0.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(wheel.mousePosition.x, 30.0f);
    EXPECT_FLOAT_EQ(wheel.delta.y, 3.0f);
}

TEST(GUIClipStack, TheClipTextureMatrixMapsTheRectangleOntoTheOpaqueInterior)
{
    // Needs no device of its own: only the remembered rectangle is checked, which must come back
    // unchanged even with zero width. The matrix values are checked in the repaint test.
    LoadClipTextureMatrix(Rectf(0.0f, 0.0f, 0.0f, 10.0f));
    ExpectRect(GetCurrentGUIClipRect(), 0.0f, 0.0f, 0.0f, 10.0f);
}

// On a repaint the device's projection and clip-texture matrix follow the top entry.
TEST(GUIClipStack, ARepaintLoadsTheDeviceTransform)
{
    CreateJobSystemQueue();
    // The factory and the API are chosen before CreateGfxDevice, so that the device created is the
    // one that remembers its viewport.
    SetGfxDeviceFactory(&MakeViewportDevice);
    SetSelectedRenderingAPI(3);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    // This size is where the 200 by 100 viewport expected below comes from.
    CreateScreenManager(200, 100);
    GfxDevice& device = *GetUncheckedGfxDevice();
    GUIClipStack clip;
    InputEvent repaint = MouseEvent(0.0f, 0.0f, InputEvent::kRepaint);
    clip.BeginPass(repaint);
    Vector2f scroll(0.0f, 0.0f);
    clip.Push(repaint, Rectf(20.0f, 10.0f, 100.0f, 50.0f), scroll, Vector2f(0.0f, 0.0f), false);

    const RectInt viewport = device.GetViewport();
    EXPECT_EQ(viewport.width, 200);
    EXPECT_EQ(viewport.height, 100);
    // Clip-local (0, 0) lands at the clip's corner: x 20 of 200 pixels, in clip space -0.8.
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    // At the clip-local origin the matrix's linear terms vanish, leaving the translation column,
    // which is then divided by w.
    const float x = projection.Get(0, 0) * 0.0f + projection.Get(0, 3);
    const float w = projection.Get(3, 3);
    EXPECT_NEAR(x / w, -1.0f + 2.0f * 20.0f / 200.0f, 1e-4f);
    const Matrix4x4f& clipMatrix = device.GetBuiltinMatrix(kBuiltinMatrixGUIClipTexture);
    // Texture coordinates run from 0.0625 at the clip's left edge to 0.0625 + 0.875 = 0.9375 at
    // its right edge, 100 units on. That leaves a sixteenth of the texture as a border on each
    // side.
    EXPECT_FLOAT_EQ(clipMatrix.Get(0, 0), 0.875f / 100.0f);
    EXPECT_FLOAT_EQ(clipMatrix.Get(1, 1), 0.875f / 50.0f);
    EXPECT_FLOAT_EQ(clipMatrix.Get(0, 3), 0.0625f);
    EXPECT_FLOAT_EQ(clipMatrix.Get(2, 2), 0.0f);
    // The visible rectangle is in the top clip's own coordinates, so it starts at 0 and not at
    // (20, 10).
    ExpectRect(clip.visibleRect, 0.0f, 0.0f, 100.0f, 50.0f);

    // A zero-width clip masks every pixel.
    LoadClipTextureMatrix(Rectf(0.0f, 0.0f, 0.0f, 10.0f));
    // The scale is 0.875 divided by the width, which is infinite for a width of 0.
    EXPECT_TRUE(std::isinf(device.GetBuiltinMatrix(kBuiltinMatrixGUIClipTexture).Get(0, 0)));
    EXPECT_TRUE(device.AreBuiltinsDirty());
    // Tear-down runs in the reverse order of creation, with the job system last. The factory and
    // the selected API are process-wide, so they are reset to keep later tests from getting this
    // device.
    ReleaseScreenManager();
    DestroyGfxDevice();
    SetGfxDeviceFactory(nullptr);
    SetSelectedRenderingAPI(0);
    DestroyJobSystemQueue();
}
