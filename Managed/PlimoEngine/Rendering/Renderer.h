#pragma once

#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Renderers: switched on and off, given materials slot by slot.

namespace PlimoEngine
{
class Renderer : public Component
{
    PLIMO_CLASS(Renderer, Component)
public:
    bool get_enabled();
    void set_enabled(bool value);
    // Seen by a camera in the last culling.
    bool get_isVisible();
    // The renderer's own material in slot 0: the engine copies a shared one on the first read.
    brenic::Ref<Material> get_material();
    // Both keep at least one slot and put the material in slot 0.
    void set_material(brenic::Ref<Material> value);
    void set_sharedMaterial(brenic::Ref<Material> value);
    // One slot per element; null raises NullReferenceException.
    void set_materials(brenic::Ref<brenic::Array<brenic::Ref<Material>>> value);
    // A new array on every read.
    brenic::Ref<brenic::Array<brenic::Ref<Material>>> get_sharedMaterials();
};

// The renderer of a mesh filter's mesh; scripts add it to objects they build.
class MeshRenderer : public Renderer
{
    PLIMO_CLASS(MeshRenderer, Renderer)
};
} // namespace PlimoEngine
