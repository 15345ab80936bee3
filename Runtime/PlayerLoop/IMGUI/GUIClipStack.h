#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

struct InputEvent;

// One nested clip of a GUI pass.
struct GUIClipEntry
{
    // In absolute GUI coordinates, already cut to the enclosing clip.
    Rectf clipRect;
    // As pushed, in the enclosing clip's coordinates.
    Rectf pushedRect;
    Vector2f scrollOffset;
    Vector2f totalScrollOffset;
    Vector2f drawOffset;
    // Mean scale of the full GUI transform when the entry was last applied.
    float transformScale;
};

// A display's nested GUI clip rectangles with their scroll offsets, the GUI matrix, and the event's
// mouse position in the innermost clip's coordinates. Every OnGUI pass begins with one huge top-level
// entry and must end with it alone; on a repaint every change reloads the device's projection and the
// clip-texture matrix, so quads drawn in clip-local coordinates land in place and are masked outside.
struct GUIClipStack
{
    GUIClipStack();

    void BeginPass(InputEvent& event);
    void EndPass(InputEvent& event);
    // scrollOffset is corrected in place when the rectangle is cut at the enclosing clip.
    void Push(InputEvent& event, const Rectf& rect, Vector2f& scrollOffset, const Vector2f& drawOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    // A matrix that cannot be inverted is refused and changes nothing.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    void Apply(InputEvent& event, GUIClipEntry& top);
    Vector2f AbsoluteToLocal(const Vector2f& point) const;
    void UpdateEventMouse(InputEvent& event);
    // After an OnGUI call that ended with an exception: no balance check.
    void Clear() { entries.clear(); }

    dynamic_array<GUIClipEntry> entries;
    Matrix4x4f guiMatrix;
    Matrix4x4f inverseGuiMatrix;
    Matrix4x4f fullMatrix;
    Matrix4x4f inverseFullMatrix;
    Vector2f absoluteMousePosition;
    Vector2f previousAbsoluteMousePosition;
    // The part of the top entry that can be seen, in its local coordinates.
    Rectf visibleRect;
    Rectf topLevelRect;
    Matrix4x4f baseMatrix;
    int32_t mouseInsideClip;

private:
    // What a clip change needs of the transform: the top-level rectangle's bounds through the inverse
    // and the mean scale. They change only with the GUI matrix, while every pass applies a clip.
    struct TransformBounds
    {
        float minX, minY, maxX, maxY;
        float scale;
    };
    static TransformBounds MeasureTransform(const Matrix4x4f& matrix, const Matrix4x4f& inverse, const Rectf& topLevel);
    static const TransformBounds& IdentityTransform();
    // A point through the inverse full matrix.
    Vector2f InverseTransformed(float x, float y) const;
    // A transformed point in the entry's local coordinates: less the clip's origin and scroll.
    static Vector2f ToLocal(const GUIClipEntry& entry, const Vector2f& transformed)
    {
        return Vector2f(transformed.x - entry.scrollOffset.x - entry.clipRect.x,
                        transformed.y - entry.scrollOffset.y - entry.clipRect.y);
    }

    TransformBounds transform;
    // The matrices above and the transform are the identity's.
    bool identityMatrices;
};

// Loads the device's GUI clip-texture matrix for a rectangle in the current local coordinates: its
// border maps to the edges of the clip texture's opaque interior.
void LoadClipTextureMatrix(const Rectf& rect);
// What LoadClipTextureMatrix was last given, (0, 0, 1, 1) at start.
const Rectf& GetCurrentGUIClipRect();
// The mean scale of the GUI transform of the last applied clip; the GUI texture drawing reads it.
float GetCurrentGUIScale();
