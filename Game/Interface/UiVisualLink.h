#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

// A HUD element that takes a colour: it forwards colour and alpha to the panel mesh on its own object.
// Its static pair reads and sets the main texture of a component's renderer material.

namespace Marrowtide
{
class PanelMesh;

class UiVisualLink : public UiElement
{
    PLIMO_CLASS(UiVisualLink, UiElement)
public:
    brenic::Ref<PanelMesh> get_Panel();
    PlimoEngine::Color get_Color();
    void set_Color(PlimoEngine::Color value);
    float get_Alpha();
    void set_Alpha(float value);

    // Null when the component, its renderer or the renderer's material is missing.
    static brenic::Ref<PlimoEngine::Texture> GetMainTexture(brenic::Ref<PlimoEngine::Component> component);
    // On the renderer's own material instance.
    static void SetMainTexture(brenic::Ref<PlimoEngine::Component> component,
                               brenic::Ref<PlimoEngine::Texture> texture);

private:
    brenic::Ref<PanelMesh> panel;

    friend struct brenic::Describe<UiVisualLink>;
};
} // namespace Marrowtide
