/*
 * Keeps the nested clips of a GUI pass and derives from the top entry and the GUI matrix the
 * event's local mouse position, the visible rectangle and, on a repaint, the device matrices.
 * BeginPass must come first: it stores the absolute mouse position and adds the entry that Push
 * builds on. Push, Pop and SetMatrix change the stack or the matrix and hand the top entry to
 * Apply, which does the deriving. EndPass checks the balance and gives the event its absolute
 * position back. The drawing scale and last clip rectangle live outside the object, so they
 * describe whichever stack was applied last.
 */
#include "Runtime/PlayerLoop/IMGUI/GUIClipStack.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Spans -10000 to 30000 on both axes, so the first entry cuts nothing on a display of ordinary
// size.
const Rectf kTopLevelRect(-10000.0f, -10000.0f, 40000.0f, 40000.0f);

Rectf s_CurrentClipRect(0.0f, 0.0f, 1.0f, 1.0f);

const Matrix4x4f& Identity()
{
    static const Matrix4x4f identity = []
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }();
    return identity;
}

// a * b: b applies first.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(row, k) * b.Get(k, column);
            out.Get(row, column) = sum;
        }
    return out;
}

// (x, y, 0, 1) through the matrix with the perspective divide; a w near zero gives the origin.
Vector2f MulPoint(const Matrix4x4f& m, float x, float y)
{
    const float X = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3);
    const float Y = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3);
    const float W = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3);
    if (std::fabs(W) > 1e-7f)
        return Vector2f(X / W, Y / W);
    return Vector2f(0.0f, 0.0f);
}

// MulPoint without the bottom row and its divide: the two agree only for a matrix whose bottom row
// is (0, 0, 0, 1).
Vector2f AffinePoint(const Matrix4x4f& m, float x, float y)
{
    return Vector2f(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
}

// The factor by which the matrix stretches a step along that axis. The z part counts too, so a
// rotation out of the GUI plane does not shorten it.
float ColumnLength(const Matrix4x4f& m, int column)
{
    const float x = m.Get(0, column), y = m.Get(1, column), z = m.Get(2, column);
    return std::sqrt(x * x + y * y + z * z);
}

// The render target: the screen, so the size of the event's display.
void TargetSize(int32_t display, float& width, float& height)
{
    // When the size of the given display cannot be had, display 0 is asked instead.
    Rectf size(0.0f, 0.0f, 0.0f, 0.0f);
    if (!GetDisplaySize(display, size))
        GetDisplaySize(0, size);
    width = size.width;
    height = size.height;
}

// Puts GUI matrix, clip placement and orthographic range into one projection. Example in x, with
// an identity matrix, one pixel per point, no offsets, a display 1000 wide and a clip at 100 that
// is 200 wide: the scale is 0.2, the shift 20 and the range 0 to 200. Local 0 becomes 20, a tenth
// of the range, so pixel 100; local 200 becomes 60, so pixel 300.
void LoadDeviceTransform(const GUIClipStack& stack, const GUIClipEntry& top, const InputEvent& event)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // The draw offset moves only the drawing: clipRect, and with it the mouse test, stays as it
    // is.
    const float px = top.clipRect.x - top.drawOffset.x;
    const float py = top.clipRect.y - top.drawOffset.y;
    const float cw = std::max(top.clipRect.width, 0.0f);
    const float ch = std::max(top.clipRect.height, 0.0f);
    float width = 0.0f, height = 0.0f;
    TargetSize(event.displayIndex, width, height);
    const Vector3f scale(cw / width, ch / height, 1.0f);
    const Vector2f p = MulPoint(stack.fullMatrix, px, py);
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(scale.x * p.x, scale.y * p.y, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), scale);
    device->SetViewport(RectInt{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    // Minus the scroll offset is the clip's top-left corner in local coordinates. The range starts
    // there, so a scrolled clip still has its corner at the same place on the screen.
    const Vector2f q = MulPoint(stack.fullMatrix, -top.scrollOffset.x, -top.scrollOffset.y);
    const Matrix4x4f view = Product(trs, stack.fullMatrix);
    const float pixelsPerPoint = GetCurrentGUIState().pixelsPerPoint;
    const float left = scale.x * q.x;
    const float top_ = scale.y * q.y;
    const float right = left + top.clipRect.width / pixelsPerPoint;
    const float bottom = top_ + top.clipRect.height / pixelsPerPoint;
    Matrix4x4f ortho;
    // The larger y is passed as the bottom, since y grows downwards in GUI coordinates.
    ortho.SetOrtho(left, right, bottom, top_, -1.0f, 100.0f);
    device->SetProjectionMatrix(Product(ortho, view));
    // The projection already holds the whole chain; a view matrix left from earlier drawing would
    // be applied on top of it.
    device->SetViewMatrix(Identity());
}
} // namespace

GUIClipStack::GUIClipStack()
    : entries(kMemEditorGui), absoluteMousePosition(0.0f, 0.0f), previousAbsoluteMousePosition(0.0f, 0.0f),
      visibleRect(kTopLevelRect), topLevelRect(kTopLevelRect), mouseInsideClip(0), transform(IdentityTransform()),
      identityMatrices(true)
{
    // The flag set above promises that all five matrices and the transform are the identity's;
    // BeginPass relies on it to skip the reset.
    guiMatrix = inverseGuiMatrix = fullMatrix = inverseFullMatrix = baseMatrix = Identity();
}

// Sends the corners of the top-level rectangle through the inverse and keeps their extremes, which
// also bounds a rotated rectangle. For a uniform scale of 2 the bounds run from -5000 to 15000 and
// the scale is 2; unequal scales of 2 and 4 give the mean, 3.
GUIClipStack::TransformBounds GUIClipStack::MeasureTransform(const Matrix4x4f& matrix, const Matrix4x4f& inverse,
                                                             const Rectf& topLevel)
{
    TransformBounds bounds;
    bounds.scale = (ColumnLength(matrix, 0) + ColumnLength(matrix, 1)) * 0.5f;
    // Starting from the infinities lets the first corner set all four bounds.
    bounds.minX = bounds.minY = std::numeric_limits<float>::infinity();
    bounds.maxX = bounds.maxY = -bounds.minX;
    const float xs[2] = {topLevel.x, topLevel.x + topLevel.width};
    const float ys[2] = {topLevel.y, topLevel.y + topLevel.height};
    for (float cx : xs)
        for (float cy : ys)
        {
            const Vector2f corner = AffinePoint(inverse, cx, cy);
            bounds.minX = std::min(bounds.minX, corner.x);
            bounds.maxX = std::max(bounds.maxX, corner.x);
            bounds.minY = std::min(bounds.minY, corner.y);
            bounds.maxY = std::max(bounds.maxY, corner.y);
        }
    return bounds;
}

const GUIClipStack::TransformBounds& GUIClipStack::IdentityTransform()
{
    static const TransformBounds identity = MeasureTransform(Identity(), Identity(), kTopLevelRect);
    return identity;
}

void GUIClipStack::BeginPass(InputEvent& event)
{
    absoluteMousePosition = event.mousePosition;
    // The event carries only the movement, so the earlier position is worked out from it; EndPass
    // turns the two positions back into the delta.
    previousAbsoluteMousePosition =
        Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    // Most passes never set a GUI matrix: the five matrices are reset only after one that did.
    if (!identityMatrices)
    {
        fullMatrix = inverseFullMatrix = guiMatrix = inverseGuiMatrix = baseMatrix = Identity();
        transform = IdentityTransform();
        identityMatrices = true;
    }
    entries.clear();
    // The scroll offset cancels the origin: the top entry's local coordinates are absolute ones.
    GUIClipEntry top;
    top.clipRect = top.pushedRect = kTopLevelRect;
    top.scrollOffset = Vector2f(10000.0f, 10000.0f);
    top.totalScrollOffset = Vector2f(0.0f, 0.0f);
    top.drawOffset = Vector2f(0.0f, 0.0f);
    top.transformScale = 1.0f;
    entries.push_back(top);
    topLevelRect = kTopLevelRect;
    Apply(event, entries.back());
}

void GUIClipStack::EndPass(InputEvent& event)
{
    // An ignored or used event is not checked for balance; surplus entries then stay until Clear
    // or the next BeginPass empties the list.
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (entries.empty())
        {
            LogReport(kLogModeError, 0, "%s",
                      "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                      "balanced)");
            return;
        }
        if (entries.size() > 1)
            LogReport(kLogModeError, 0, "%s",
                      "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                      "balanced)");
    }
    if (entries.size() == 1)
        entries.pop_back();
    // Apply has overwritten both fields with clip-local values, while BeginPass reads them as
    // absolute when the same event goes through another pass.
    event.mousePosition = absoluteMousePosition;
    event.delta = Vector2f(absoluteMousePosition.x - previousAbsoluteMousePosition.x,
                           absoluteMousePosition.y - previousAbsoluteMousePosition.y);
}

// Cuts the rectangle to its parent and moves what was cut at the left or top into the scroll
// offset, so local coordinates still count from the uncut corner. Example: the parent starts at
// 100, is 200 wide and unscrolled, and the rectangle has x -20 and width 50. Its x of 80 is raised
// to 100 and the scroll offset drops by 20; absolute 100 then reads as local 20.
void GUIClipStack::Push(InputEvent& event, const Rectf& rect, Vector2f& scrollOffset, const Vector2f& drawOffset,
                        bool resetOffset)
{
    if (entries.empty())
    {
        LogReport(kLogModeError, 0, "%s", "GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry parent = entries.back();
    float x = rect.x + parent.clipRect.x + parent.scrollOffset.x;
    if (x < parent.clipRect.x)
    {
        scrollOffset.x += x - parent.clipRect.x;
        x = parent.clipRect.x;
    }
    float y = rect.y + parent.clipRect.y + parent.scrollOffset.y;
    if (y < parent.clipRect.y)
    {
        scrollOffset.y += y - parent.clipRect.y;
        y = parent.clipRect.y;
    }
    // Measured from the uncut position, so a cut at the left does not push the right edge out: in
    // the example above it is 130, which leaves a width of 30.
    const float right = std::min(parent.scrollOffset.x + parent.clipRect.x + rect.x + rect.width,
                                 parent.clipRect.x + parent.clipRect.width);
    const float bottom = std::min(parent.scrollOffset.y + parent.clipRect.y + rect.y + rect.height,
                                  parent.clipRect.y + parent.clipRect.height);
    // A rectangle wholly outside its parent gets size 0, never a negative one: with a parent
    // ending at 300 and x at 350, right is 300 and the width 0.
    const float width = std::max(x, right) - x;
    const float height = std::max(y, bottom) - y;

    GUIClipEntry entry;
    entry.pushedRect = rect;
    entry.transformScale = 1.0f;
    if (!resetOffset)
    {
        entry.clipRect = Rectf(x, y, width, height);
        entry.scrollOffset = scrollOffset;
        // Draw offsets add up through nested clips; the reset branch below starts afresh and
        // leaves the parent's out.
        entry.drawOffset = Vector2f(parent.drawOffset.x + drawOffset.x, parent.drawOffset.y + drawOffset.y);
    }
    else
    {
        // The GUI matrix's scale and translation are taken out of the clip.
        const float kx = 1.0f / (guiMatrix.Get(0, 0) + 1e-6f);
        const float ky = 1.0f / (guiMatrix.Get(1, 1) + 1e-6f);
        // Replaces the caller's scroll offset, including any correction made for a cut above.
        scrollOffset = Vector2f(guiMatrix.Get(0, 3) * kx, guiMatrix.Get(1, 3) * ky);
        // The clip shrinks or grows about its centre: at a matrix scale of 2, kx is about 0.5, so
        // a width of 200 becomes 100 and starts 50 further right.
        const float rx = x + width * (1.0f - kx) * 0.5f;
        const float ry = y + height * (1.0f - ky) * 0.5f;
        entry.clipRect = Rectf(rx, ry, width * kx, height * ky);
        entry.scrollOffset = scrollOffset;
        entry.drawOffset = Vector2f(drawOffset.x + scrollOffset.x + rx, drawOffset.y + scrollOffset.y + ry);
    }
    entry.totalScrollOffset = Vector2f(parent.totalScrollOffset.x + entry.scrollOffset.x,
                                       parent.totalScrollOffset.y + entry.scrollOffset.y);
    entries.push_back(entry);
    Apply(event, entries.back());
}

void GUIClipStack::Pop(InputEvent& event)
{
    // The top-level entry is never popped.
    if (entries.size() < 2)
    {
        LogReport(kLogModeError, 0, "%s", "Invalid GUIClip stack popping");
        return;
    }
    // Applying the uncovered entry again restores its mouse position and visible rectangle. The
    // GUI matrix is not part of an entry, so one set inside the popped clip stays in force.
    entries.pop_back();
    Apply(event, entries.back());
}

void GUIClipStack::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so a refused matrix leaves the members untouched.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(matrix, inverse))
    {
        LogReport(kLogModeError, 0, "%s",
                  "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did "
                  "you scale by 0 on Z-axis?");
        return;
    }
    // The matrices, their inverses, the flag and the measured transform must change together:
    // Apply and InverseTransformed use them without checking that they match.
    guiMatrix = fullMatrix = matrix;
    inverseGuiMatrix = inverseFullMatrix = inverse;
    identityMatrices = false;
    transform = MeasureTransform(guiMatrix, inverseGuiMatrix, topLevelRect);
    // With no pass open the matrix is only stored, and the next BeginPass puts the identity back.
    if (!entries.empty())
        Apply(event, entries.back());
}

// The entry passed must be the last one of the list, because UpdateEventMouse reads the mouse
// against that one.
void GUIClipStack::Apply(InputEvent& event, GUIClipEntry& top)
{
    // The base matrix is the identity in every pass, so the full transform is the GUI matrix: SetMatrix
    // and BeginPass keep both with their inverses, and a clip change neither inverts nor copies them.
    top.transformScale = transform.scale;
    SetGUIDrawingScale(transform.scale);
    UpdateEventMouse(event);

    // Intersects two rectangles in local coordinates: the clip, which starts at minus its scroll
    // offset, and the transform's bounds less the clip's origin. With the identity, a clip at 100
    // that is 200 wide and has scroll offset -20 gives x = max(20, -10080) = 20 and width =
    // min(29920, 220) - 20 = 200. Without an overlap the size comes out negative, which
    // LoadClipTextureMatrix allows for.
    const float minX = transform.minX, minY = transform.minY, maxX = transform.maxX, maxY = transform.maxY;
    const float ox = top.clipRect.x + top.scrollOffset.x;
    const float oy = top.clipRect.y + top.scrollOffset.y;
    visibleRect.x = std::max(-top.scrollOffset.x, minX - ox);
    visibleRect.y = std::max(-top.scrollOffset.y, minY - oy);
    visibleRect.width = std::min(minX - ox + (maxX - minX), -top.scrollOffset.x + top.clipRect.width) - visibleRect.x;
    visibleRect.height =
        std::min(minY - oy + (maxY - minY), -top.scrollOffset.y + top.clipRect.height) - visibleRect.y;

    if (event.type == InputEvent::kRepaint)
    {
        LoadDeviceTransform(*this, top, event);
        LoadClipTextureMatrix(visibleRect);
    }
}

// Every pass maps the mouse and its previous position: kept inline in this file.
[[gnu::always_inline]] inline Vector2f GUIClipStack::InverseTransformed(float x, float y) const
{
    if (!identityMatrices)
        return MulPoint(inverseFullMatrix, x, y);
    // What MulPoint gives for the identity, without its divide: the point with a zero made positive, and
    // the origin where a coordinate is not finite (its w is then NaN).
    if (!std::isfinite(x) || !std::isfinite(y))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x + 0.0f, y + 0.0f);
}

// Answers for the clip on top at the time of the call; without an open pass the result is the
// origin.
Vector2f GUIClipStack::AbsoluteToLocal(const Vector2f& point) const
{
    if (entries.empty())
        return Vector2f(0.0f, 0.0f);
    return ToLocal(entries.back(), InverseTransformed(point.x, point.y));
}

void GUIClipStack::UpdateEventMouse(InputEvent& event)
{
    if (entries.empty())
        return;
    // The local position is the transformed one less the clip's origin, as AbsoluteToLocal gives it.
    const GUIClipEntry& top = entries.back();
    const Vector2f transformed = InverseTransformed(absoluteMousePosition.x, absoluteMousePosition.y);
    event.mousePosition = ToLocal(top, transformed);
    // Tested with the transformed point, not the local one, because clipRect still includes the
    // origin and scroll that ToLocal takes off.
    mouseInsideClip = top.clipRect.Contains(transformed.x, transformed.y) ? 1 : 0;
    // A scroll-wheel delta is not a mouse movement.
    if (event.type != InputEvent::kScrollWheel)
    {
        // Both positions go through the same mapping, so origin and scroll cancel out and the
        // matrix's scale remains: at scale 2, a movement of 10 becomes 5.
        const Vector2f previous =
            ToLocal(top, InverseTransformed(previousAbsoluteMousePosition.x, previousAbsoluteMousePosition.y));
        event.delta = Vector2f(event.mousePosition.x - previous.x, event.mousePosition.y - previous.y);
    }
}

void LoadClipTextureMatrix(const Rectf& rect)
{
    // Remembered even when there is no device, so GetCurrentGUIClipRect answers either way.
    s_CurrentClipRect = rect;
    const float infinity = std::numeric_limits<float>::infinity();
    Matrix4x4f clip;
    clip.SetIdentity();
    // The clip texture is 16 texels wide with a border of one, so its opaque part runs from 1/16 =
    // 0.0625 to 0.9375, a span of 0.875. For x 100 and width 200 the scale is 0.004375 and the
    // offset -0.375: 100 maps to 0.0625 and 300 to 0.9375. A size of zero or less takes an
    // infinite scale instead of a division.
    clip.Get(0, 0) = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    clip.Get(1, 1) = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    clip.Get(2, 2) = 0.0f;
    clip.Get(0, 3) = 0.0625f - rect.x * clip.Get(0, 0);
    clip.Get(1, 3) = 0.0625f - rect.y * clip.Get(1, 1);
    clip.Get(2, 3) = 1.0f;
    clip.Get(3, 3) = 1.0f;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SetBuiltinMatrix(kBuiltinMatrixGUIClipTexture, clip);
}

const Rectf& GetCurrentGUIClipRect()
{
    return s_CurrentClipRect;
}

float GetCurrentGUIScale()
{
    return GetGUIDrawingScale();
}
