#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

// A HUD panel of text lines that follows a world point; it shows only while the whole panel lies inside
// the HUD camera's view.

namespace Marrowtide
{
class CameraRig;
class SlicedPanel;
class TextLabel;

class UiWorldMarker : public UiElement
{
    PLIMO_CLASS(UiWorldMarker, UiElement)
public:
    static const char* const kLineFormat;

    void SetShown(bool shown) override;
    void ShowAt(brenic::Ref<brenic::Array<brenic::Ref<System::String>>> texts, float x, float y, float z);
    void HideMarker();
    void OnCameraMoved(brenic::Ref<CameraRig> rig, PlimoEngine::Vector3 position);
    // Moves the marker over the point; true when the whole panel is inside the HUD view.
    bool UpdatePosition(PlimoEngine::Vector3 point);

    brenic::Ref<PlimoEngine::Camera> mainCamera;
    brenic::Ref<PlimoEngine::Camera> hudCamera;
    float baseHeight;
    float anchorY;
    float lineHeight;
    brenic::Ref<brenic::Array<brenic::Ref<TextLabel>>> labels;
    brenic::Ref<UiElement> body;
    brenic::Ref<SlicedPanel> backgroundPanel;
    brenic::Ref<UiElement> root;
    bool active;
    PlimoEngine::Vector3 worldPoint;

private:
    void Start();
};
} // namespace Marrowtide
