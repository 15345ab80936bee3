#pragma once

#include "Game/Interface/PanelMesh.h"
#include "Managed/PlimoEngine/Core/GameObject.h"

// A single textured quad of a given size; its texture rectangle is measured downward from the top.

namespace Marrowtide
{
class QuadMesh : public PanelMesh
{
    PLIMO_CLASS(QuadMesh, PanelMesh)
public:
    void Ctor();

    // Adds one with the values stored but no mesh built: the first access builds it.
    static brenic::Ref<QuadMesh> Create(brenic::Ref<PlimoEngine::GameObject> target, PlimoEngine::Vector2 size,
                                        PlimoEngine::Rect uvRect);

    PlimoEngine::Rect get_UvRect() override { return uvRect; }
    void set_UvRect(PlimoEngine::Rect value) override { ApplyUvRect(value); }
    PlimoEngine::Vector2 get_Size() override { return size; }
    void set_Size(PlimoEngine::Vector2 value) override { ApplySize(value); }
    // Both store the value and leave a mesh of another vertex count alone.
    void ApplyUvRect(PlimoEngine::Rect r);
    void ApplySize(PlimoEngine::Vector2 s);
    void Rebuild() override;

    PlimoEngine::Vector2 size;
    PlimoEngine::Rect uvRect;
};
} // namespace Marrowtide
