#pragma once

#include "Game/Interface/PanelMesh.h"

// A bar of three segments whose end caps keep their length while the bar is resized, along x or, when
// vertical, along y. The cap is not clamped: one longer than half the bar folds the middle over.

namespace Marrowtide
{
class ThreeSliceMesh : public PanelMesh
{
    PLIMO_CLASS(ThreeSliceMesh, PanelMesh)
public:
    void Ctor();

    PlimoEngine::Rect get_UvRect() override { return uvRect; }
    void set_UvRect(PlimoEngine::Rect value) override { ApplyUvRect(value); }
    PlimoEngine::Vector2 get_Size() override { return size; }
    void set_Size(PlimoEngine::Vector2 value) override { ApplySize(value); }
    float get_CapSize() { return capSize; }
    void set_CapSize(float value) { SetCapSize(value); }
    void SetCapSize(float value);
    bool get_Vertical() { return vertical; }
    // Always a new mesh, even for the same value.
    void set_Vertical(bool value);

    void ApplyUvRect(PlimoEngine::Rect r);
    void ApplySize(PlimoEngine::Vector2 s);
    // A new strip whether or not one exists; the old one is dropped.
    void RecreateMesh();
    void Rebuild() override;

    PlimoEngine::Vector2 size;
    float capSize;
    bool vertical;
    PlimoEngine::Rect uvRect;
};
} // namespace Marrowtide
