#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

// Stretches the panel mesh of its own object over the whole view of the HUD camera, every frame.

namespace Marrowtide
{
class PanelMesh;

class UiScreenFitter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiScreenFitter, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<PanelMesh> get_Panel();
    void Fit();

    brenic::Ref<PlimoEngine::Camera> hudCamera;
    bool fitEnabled;
    brenic::Ref<PanelMesh> panel;

private:
    void Update() { Fit(); }
};
} // namespace Marrowtide
