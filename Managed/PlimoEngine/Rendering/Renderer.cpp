/*
 * Forwards renderer state and material changes to the engine through internal calls, and describes
 * the methods to the runtime. Nothing is cached here, so each getter asks the engine again and
 * each setter hands its value straight on. Every call pairs a managed signature string with a
 * hand-written function pointer type, and the two must be changed together.
 */
#include "Managed/PlimoEngine/Rendering/Renderer.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Material;
using PlimoEngine::MeshRenderer;
using PlimoEngine::Renderer;

bool Renderer::get_enabled()
{
    return PLIMO_ICALL("PlimoEngine.Renderer::get_enabled()", bool (*)(System::Object*))(this);
}

bool Renderer::get_isVisible()
{
    return PLIMO_ICALL("PlimoEngine.Renderer::get_isVisible()", bool (*)(System::Object*))(this);
}

void Renderer::set_enabled(bool value)
{
    PLIMO_ICALL("PlimoEngine.Renderer::set_enabled(System.Boolean)", void (*)(System::Object*, bool))
    (this, value);
}

// The engine returns a plain object pointer, which FromObject turns back into a typed reference.
Ref<Material> Renderer::get_material()
{
    return Ref<Material>::FromObject(
        PLIMO_ICALL("PlimoEngine.Renderer::get_material()", System::Object * (*)(System::Object*))(this));
}

void Renderer::set_material(Ref<Material> value)
{
    PLIMO_ICALL("PlimoEngine.Renderer::set_material(PlimoEngine.Material)",
                void (*)(System::Object*, System::Object*))
    (this, value.Get());
}

void Renderer::set_sharedMaterial(Ref<Material> value)
{
    PLIMO_ICALL("PlimoEngine.Renderer::set_sharedMaterial(PlimoEngine.Material)",
                void (*)(System::Object*, System::Object*))
    (this, value.Get());
}

// The array itself is passed, not its elements one by one, so the engine sees its length and any
// null entries.
void Renderer::set_materials(Ref<Array<Ref<Material>>> value)
{
    PLIMO_ICALL("PlimoEngine.Renderer::set_materials(PlimoEngine.Material[])",
                void (*)(System::Object*, System::Array*))
    (this, value.Get());
}

Ref<Array<Ref<Material>>> Renderer::get_sharedMaterials()
{
    // This must come before the call below, because the class has to exist by the time the engine
    // makes the array.
    brenic::ClassOf<Array<Ref<Material>>>(); // the engine's material arrays are then made as this view
    return Ref<Array<Ref<Material>>>::FromObject(PLIMO_ICALL("PlimoEngine.Renderer::get_sharedMaterials()",
                                                             System::Array * (*)(System::Object*))(this));
}

// The names are matched as text, so each must stay equal to the managed method name even if the
// C++ member is renamed.
PLIMO_DESCRIBE(Renderer, kPlimoEngineImage, "PlimoEngine", "Renderer")
{
    d.Method("get_enabled", &Renderer::get_enabled);
    d.Method("set_enabled", &Renderer::set_enabled);
    d.Method("get_isVisible", &Renderer::get_isVisible);
    d.Method("get_material", &Renderer::get_material);
    d.Method("set_material", &Renderer::set_material);
    d.Method("set_sharedMaterial", &Renderer::set_sharedMaterial);
    d.Method("set_materials", &Renderer::set_materials);
    d.Method("get_sharedMaterials", &Renderer::get_sharedMaterials);
}

// No methods of its own: what it can do is described on Renderer.
PLIMO_DESCRIBE(MeshRenderer, kPlimoEngineImage, "PlimoEngine", "MeshRenderer")
{
}
