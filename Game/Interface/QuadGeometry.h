#pragma once

#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The corners, texture coordinates and two triangles of a flat picture quad centred on its origin, cut
// from a texture rectangle whose y is its top edge; the picture keeps the quad's aspect by narrowing the
// cut around the rectangle's middle.

namespace Marrowtide
{
class QuadGeometry : public System::Object
{
    PLIMO_CLASS(QuadGeometry, System::Object)
public:
    void CtorQuad(float height_, float aspect, PlimoEngine::Rect sourceRect);
    static brenic::Ref<QuadGeometry> New(float height, float aspect, PlimoEngine::Rect sourceRect);

    void Translate(PlimoEngine::Vector3 offset);

    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> get_Vertices() { return vertices; }
    void set_Vertices(brenic::Ref<brenic::Array<PlimoEngine::Vector3>> value) { vertices = value; }
    brenic::Ref<brenic::Array<PlimoEngine::Vector2>> get_Uvs() { return uvs; }
    void set_Uvs(brenic::Ref<brenic::Array<PlimoEngine::Vector2>> value) { uvs = value; }
    brenic::Ref<brenic::Array<int32_t>> get_Triangles() { return triangles; }
    void set_Triangles(brenic::Ref<brenic::Array<int32_t>> value) { triangles = value; }
    float get_Width() { return width; }
    void set_Width(float value) { width = value; }
    float get_Height() { return height; }
    void set_Height(float value) { height = value; }

private:
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> vertices;
    brenic::Ref<brenic::Array<PlimoEngine::Vector2>> uvs;
    brenic::Ref<brenic::Array<int32_t>> triangles;
    float width;
    float height;

    friend struct brenic::Describe<QuadGeometry>;
};
} // namespace Marrowtide
