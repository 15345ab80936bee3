/*
 * Exposes a renderer's enabled state, visibility and materials to scripts. Each call first
 * resolves the managed object to its native renderer. Writes turn materials into instance IDs and
 * size the slot list before filling it; reads turn native materials back into wrappers.
 */
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Shaders/Materials/Material.h"

// PlimoEngine.Renderer: the enabled state and the material slots, which hold materials by instance ID.

namespace
{
Renderer& RendererOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Renderer>(self);
}

// A material without a native object gives 0, so its slot is set to ID 0 and not skipped.
int32_t InstanceIDOf(ScriptingObjectPtr material)
{
    Object* object = Scripting::GetCachedNativePointer(material);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Slot 0 takes the material; one slot at least, more kept.
void SetFirstMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = RendererOf(self);
    // Slot 0 must exist before it is written. A renderer with no slots gets one, while one with
    // three keeps all three and only the first changes.
    if (renderer.GetMaterialCount() <= 1)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(InstanceIDOf(material), 0);
}
} // namespace

namespace PlimoBindings
{
bool Renderer_get_enabled(ScriptingObjectPtr self)
{
    return RendererOf(self).GetEnabled();
}
PLIMO_REGISTER_BINDING(Renderer, get_enabled, Renderer_get_enabled)

bool Renderer_get_isVisible(ScriptingObjectPtr self)
{
    return RendererOf(self).IsVisibleInScene();
}
PLIMO_REGISTER_BINDING(Renderer, get_isVisible, Renderer_get_isVisible)

void Renderer_set_enabled(ScriptingObjectPtr self, bool enabled)
{
    RendererOf(self).SetEnabled(enabled);
}
PLIMO_REGISTER_BINDING(Renderer, set_enabled, Renderer_set_enabled)

ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self)
{
    // Goes through GetInstantiatedMaterial, unlike get_sharedMaterials, which wraps the slot's
    // material pointer directly.
    return Scripting::GetOrCreateScriptingWrapper(RendererOf(self).GetInstantiatedMaterial(0, 0));
}
PLIMO_REGISTER_BINDING(Renderer, get_material, Renderer_get_material)

void Renderer_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // Assigning through material or sharedMaterial has the same effect: both put the given
    // material's ID in slot 0, and no copy is made here.
    SetFirstMaterial(self, material);
}
PLIMO_REGISTER_BINDING(Renderer, set_material, Renderer_set_material)

void Renderer_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    SetFirstMaterial(self, material);
}
PLIMO_REGISTER_BINDING(Renderer, set_sharedMaterial, Renderer_set_sharedMaterial)

void Renderer_set_materials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    Renderer& renderer = RendererOf(self);
    // The renderer is resolved first, so a bad renderer is reported before a null array. The
    // length below can be read only once the array is known to exist.
    if (materials == nullptr)
        Scripting::RaiseNullReferenceException("material array is null");
    const int32_t count = GetScriptingArrayLength(materials);
    // The slot count follows the array exactly: two elements on a renderer with five slots leave
    // two, and an empty array leaves none.
    renderer.SetMaterialCount(count);
    for (int32_t i = 0; i < count; ++i)
        renderer.SetMaterial(InstanceIDOf(ScriptingArrayGetObjectElement(materials, i)), i);
}
PLIMO_REGISTER_BINDING(Renderer, set_materials, Renderer_set_materials)

ScriptingArrayPtr Renderer_get_sharedMaterials(ScriptingObjectPtr self)
{
    Renderer& renderer = RendererOf(self);
    const int32_t count = renderer.GetMaterialCount();
    // The array's element type is the managed class registered for the native Material type, and
    // each element is one object reference.
    ScriptingArrayPtr array = ScriptingArrayNew(
        GetScriptingManagerPtr()->GetScriptingClassOfEngineType(Material::GetClassTypeRecord()),
        sizeof(void*), count);
    // Slot i becomes element i, so a script can change the array and assign it back through
    // set_materials in the same order.
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, Scripting::GetOrCreateScriptingWrapper(renderer.GetMaterialPointer(i)));
    return array;
}
PLIMO_REGISTER_BINDING(Renderer, get_sharedMaterials, Renderer_get_sharedMaterials)
} // namespace PlimoBindings
