#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Effects/SpriteGrid.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"

#include <cstdint>

// A flat square on the object's local x and z axes, facing up, showing one cell of a sprite sheet tinted
// by a vertex colour: the ground marks. The mesh is built on the first setter or at start; later setters
// patch only what they change. A grid of fewer than one column or row shows the whole sheet as one cell.

namespace Marrowtide
{
class QuadSprite : public GameBehaviour
{
    PLIMO_CLASS(QuadSprite, GameBehaviour)
public:
    // The name of the objects CreateNew makes.
    static constexpr const char* kNewObjectName = "Quad sprite";

    void Ctor();

    brenic::Ref<PlimoEngine::Renderer> get_Renderer();
    void set_SharedMaterial(brenic::Ref<PlimoEngine::Material> value);
    brenic::Ref<PlimoEngine::Material> get_Material();
    bool get_Visible();
    void set_Visible(bool value);

    // A copy of the prefab bearing its object's name, under the parent with its world pose kept.
    static brenic::Ref<QuadSprite> CreateCopy(brenic::Ref<QuadSprite> prefab, brenic::Ref<PlimoEngine::Transform> parent);
    // A new object with filter, renderer and sprite of that size; its mesh is built later.
    static brenic::Ref<QuadSprite> CreateNew(brenic::Ref<PlimoEngine::Transform> parent, float size);

    void SetFrame(int32_t index);
    void SetSize(float value);
    void SetColor();
    void SetColor(PlimoEngine::Color value);
    // A fresh mesh of the stored size, frame and colour.
    void Rebuild();
    brenic::Ref<PlimoEngine::Mesh> get_Mesh() { return mesh; }
    int32_t get_Frame() { return frame; }
    PlimoEngine::Color get_Color() { return color; }
    brenic::Ref<brenic::Array<PlimoEngine::Color>> get_VertexColors() { return vertexColors; }

    float size;
    int32_t frame;
    brenic::Ref<SpriteGrid> grid;
    PlimoEngine::Color color;

private:
    void Start();
    bool HasMesh();
    void BuildMesh();
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> MakeVertices(PlimoEngine::Vector3 center, float edge);
    brenic::Ref<brenic::Array<PlimoEngine::Vector2>> MakeUvs(int32_t index, int32_t columns, int32_t rows);
    brenic::Ref<brenic::Array<PlimoEngine::Color>> MakeColors(int32_t count, PlimoEngine::Color value);
    brenic::Ref<brenic::Array<int32_t>> MakeTriangles(int32_t first);

    brenic::Ref<PlimoEngine::Mesh> mesh;
    brenic::Ref<brenic::Array<PlimoEngine::Color>> vertexColors;
    brenic::Ref<PlimoEngine::Renderer> cachedRenderer;

    friend struct brenic::Describe<QuadSprite>;
};
} // namespace Marrowtide
