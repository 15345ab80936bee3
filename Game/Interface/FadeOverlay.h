#pragma once

#include "Game/Interface/UiElement.h"

// The full-view cover a scene fades through; reset clears it so play shows again.

namespace Marrowtide
{
class PanelMesh;

class FadeOverlay : public UiElement
{
    PLIMO_CLASS(FadeOverlay, UiElement)
public:
    void Reset();

    brenic::Ref<PanelMesh> panel;
};
} // namespace Marrowtide
