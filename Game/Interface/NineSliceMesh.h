#pragma once

#include "Game/Interface/PanelMesh.h"

// Rectangles whose borders keep their width while they are resized: a 4 x 4 grid of vertices whose outer
// rows and columns of cells carry the borders, the texture rectangle cut into thirds. NineSliceMesh fills
// all nine cells, FrameMesh leaves the centre open; both share SlicedPanel, so that code that only reads a
// background's size and border takes either.

namespace Marrowtide
{
class SlicedPanel : public PanelMesh
{
    PLIMO_CLASS(SlicedPanel, PanelMesh)
public:
    void Ctor();

    PlimoEngine::Rect get_UvRect() override { return uvRect; }
    void set_UvRect(PlimoEngine::Rect value) override { ApplyUvRect(value); }
    PlimoEngine::Vector2 get_Size() override { return size; }
    void set_Size(PlimoEngine::Vector2 value) override { ApplySize(value); }
    PlimoEngine::Vector2 get_Border() { return border; }
    void set_Border(PlimoEngine::Vector2 value) { ApplyBorder(value); }

    // Each stores its value, then writes the mesh (built first when there is none) unless it is no
    // sixteen-vertex grid.
    void ApplyUvRect(PlimoEngine::Rect r);
    // Every line from the stored border, unclamped.
    void ApplySize(PlimoEngine::Vector2 s);
    // Moves only the inner lines, the border clamped to half the size; the clamped value is not stored.
    void ApplyBorder(PlimoEngine::Vector2 bd);

    // Corner k (bottom-left, top-left, top-right, bottom-right) of each cell, nine rows of four.
    static brenic::Ref<brenic::Array<int32_t>> get_Cells();

    // Builds the mesh only when the filter has none.
    void Rebuild() override;

    PlimoEngine::Vector2 size;
    PlimoEngine::Vector2 border;
    PlimoEngine::Rect uvRect;

protected:
    virtual brenic::Ref<PlimoEngine::Mesh> CreateMesh();
    // What a fresh mesh takes back of the stored look.
    virtual void ReapplyLook() {}
};

class NineSliceMesh : public SlicedPanel
{
    PLIMO_CLASS(NineSliceMesh, SlicedPanel)

protected:
    // The alpha only: a rebuilt panel shows white until its colour changes.
    void ReapplyLook() override { ApplyAlpha(alpha); }
};

class FrameMesh : public SlicedPanel
{
    PLIMO_CLASS(FrameMesh, SlicedPanel)
public:
    // The nine-slice grid without the centre cell's two triangles.
    static brenic::Ref<PlimoEngine::Mesh> CreateFrameMesh();

protected:
    brenic::Ref<PlimoEngine::Mesh> CreateMesh() override { return CreateFrameMesh(); }
};
} // namespace Marrowtide
