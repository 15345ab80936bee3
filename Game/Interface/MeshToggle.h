#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// A two-state look: the mesh filter shows one mesh or the other, and a marker element follows the state.

namespace PlimoEngine
{
class Mesh;
class MeshFilter;
} // namespace PlimoEngine

namespace Marrowtide
{
class UiElement;

class MeshToggle : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MeshToggle, PlimoEngine::MonoBehaviour)
public:
    void SetState(bool on);
    void On() { SetState(true); }
    void Off() { SetState(false); }

    brenic::Ref<PlimoEngine::MeshFilter> meshFilter;
    brenic::Ref<PlimoEngine::Mesh> offMesh;
    brenic::Ref<PlimoEngine::Mesh> onMesh;
    brenic::Ref<UiElement> marker;
};
} // namespace Marrowtide
