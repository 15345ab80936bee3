#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class Material;
class Texture;

// Screen-space GUI quads: a texture drawn into a rectangle, nine-sliced by its borders, with a material's
// passes. Coordinates are GUI pixels in the current GUI transform, whose scale the GUI clip stack sets.

typedef void (*GUITextureDrawFunction)(const Rectf& rect, Texture* texture, const Rectf& sourceRect, int left,
                                       int right, int top, int bottom, ColorRGBA8 color, float scale,
                                       float borderWidth, float cornerRadius, Material* material, int pass);

// Pass -1 draws every pass of the material. A null texture is logged and draws nothing. Border width and
// corner radius reach the rounded-rectangle material; the other GUI materials ignore them.
void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& sourceRect, int left, int right,
                    int top, int bottom, ColorRGBA8 color, float scale, float borderWidth, float cornerRadius,
                    Material* material, int pass);
// What DrawGUITexture calls; null restores the device drawing. Gives the one in place before.
GUITextureDrawFunction SetGUITextureDrawFunction(GUITextureDrawFunction function);

// The mean scale of the current GUI transform: pixels per GUI unit.
void SetGUIDrawingScale(float scale);
float GetGUIDrawingScale();

// Snapped to whole pixels of the current GUI scale: both corners of a rectangle are snapped.
Rectf PixelSnapRect(const Rectf& rect);
Vector2f PixelSnapPoint(const Vector2f& point);

// The rectangle becomes its intersection with the other; width and height do not fall below 0.
void IntersectRect(Rectf& rect, const Rectf& other);
