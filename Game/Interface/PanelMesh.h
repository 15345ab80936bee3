#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"

// The base of the flat panels, frames, bars and quads built at run time: the mesh belongs to the
// object's filter and is built on first use; colour and alpha go into its vertex colours only on change.
// A replaced mesh is dropped, never destroyed.

namespace Marrowtide
{
class PanelMesh : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PanelMesh, PlimoEngine::MonoBehaviour)
public:
    void Ctor();

    virtual PlimoEngine::Rect get_UvRect() { return uvRect; }
    virtual void set_UvRect(PlimoEngine::Rect value) { uvRect = value; }
    virtual PlimoEngine::Vector2 get_Size() { return size; }
    virtual void set_Size(PlimoEngine::Vector2 value) { size = value; }
    virtual PlimoEngine::Color get_Color() { return color; }
    virtual void set_Color(PlimoEngine::Color value);
    virtual float get_Alpha() { return alpha; }
    virtual void set_Alpha(float value);
    virtual void ApplyAlpha(float value);
    virtual void ApplyColor(PlimoEngine::Color value);
    // Subtypes build their mesh here when the filter has none.
    virtual void Rebuild() {}

    brenic::Ref<PlimoEngine::MeshFilter> get_Filter();
    // Built on first use.
    brenic::Ref<PlimoEngine::Mesh> get_CurrentMesh();
    void SetMesh(brenic::Ref<PlimoEngine::Mesh> mesh);
    void RebuildMesh();
    void EnsureMesh() { Rebuild(); }

    float alpha;
    PlimoEngine::Color color;

protected:
    // The filter's mesh when it has one that exists.
    brenic::Ref<PlimoEngine::Mesh> ExistingMesh();

    brenic::Ref<PlimoEngine::MeshFilter> meshFilter;
    PlimoEngine::Rect uvRect;
    PlimoEngine::Vector2 size;

private:
    void Start() { EnsureMesh(); }

    friend struct brenic::Describe<PanelMesh>;
};
} // namespace Marrowtide
