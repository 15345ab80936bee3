#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"

// A coloured marker, such as the ring under a character: what it is given shows on its renderer's
// material, when it has one.

namespace Marrowtide
{
class ColorMarker : public GameBehaviour
{
    PLIMO_CLASS(ColorMarker, GameBehaviour)
public:
    virtual void SetColor(PlimoEngine::Color value);
    PlimoEngine::Color get_Shown() { return shown; }

    brenic::Ref<PlimoEngine::Renderer> markerRenderer;

private:
    PlimoEngine::Color shown;

    friend struct brenic::Describe<ColorMarker>;
};
} // namespace Marrowtide
