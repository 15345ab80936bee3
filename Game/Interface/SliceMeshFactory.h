#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"

#include <cstdint>

// The first meshes of the panel components: a quad, a 4 x 4 nine-slice grid and an eight-vertex
// three-slice strip, flat at z 0 and centred. The slices come with placeholder positions that their
// components overwrite at once. Every list winds its triangles alike, to face the camera that shows it.

namespace Marrowtide
{
// The two triangles of a cell over its corners bottom-left, top-left, top-right, bottom-right, wound as
// every panel mesh is.
inline constexpr int32_t kCellTriangleCorners[6] = {0, 1, 2, 0, 2, 3};

class SliceMeshFactory : public System::Object
{
    PLIMO_CLASS(SliceMeshFactory, System::Object)
public:
    static void Cctor();

    // uvBounds holds (left, bottom, right, top).
    static brenic::Ref<PlimoEngine::Mesh> CreateQuad(PlimoEngine::Vector2 size,
                                                     PlimoEngine::Vector4 uvBounds);
    static brenic::Ref<PlimoEngine::Mesh> CreateQuad();
    static brenic::Ref<PlimoEngine::Mesh> CreateNineSlice();
    static brenic::Ref<PlimoEngine::Mesh> CreateThreeSlice(bool vertical);
    // Corner k (bottom-left, top-left, top-right, bottom-right) of nine-slice cell c, cells numbered
    // row by row from the bottom left.
    static int32_t CellCorner(int32_t cell, int32_t k);

    static brenic::Ref<brenic::Array<int32_t>> cellCorners;
};
} // namespace Marrowtide
