#pragma once

#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

class Object;
struct ShaderPassContext;

// What the GUI layer needs of a GUI element, filled by the element classes when they arrive: the
// element's screen rectangle for a camera's pixel rectangle, and its draw. Elements are components on
// game objects with a transform, whose layer and local z the GUI layer reads itself.
struct GUIElementAccess
{
    Rectf (*screenRect)(Object& element, const Rectf& cameraPixelRect) = nullptr;
    void (*draw)(Object& element, const Rectf& cameraPixelRect, ShaderPassContext& passContext) = nullptr;
};
void SetGUIElementAccess(const GUIElementAccess& access);
const GUIElementAccess& GetGUIElementAccess();

// The registered elements by instance ID. Adds and removes wait in order until the next GUI layer draw
// applies them; a hit test sees the set as it was then.
void RequestGUIElementAdd(int32_t instanceID);
void RequestGUIElementRemove(int32_t instanceID);

// Draws every registered element on a layer of the culling mask, lowest local z first, with sRGB writes
// off.
void RenderGUILayer(uint32_t cullingMask, ShaderPassContext& passContext, const Rectf& cameraPixelRect);
// The registered element on a layer of the mask (never layer 2) whose rectangle holds the screen point,
// the highest local z winning and the lower instance ID on equal z; null when none.
Object* HitTestGUIElements(uint32_t cullingMask, const Rectf& cameraPixelRect, float screenX, float screenY);

// The registry lives from the GUI layer's class initialisation to its clean-up.
void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();
