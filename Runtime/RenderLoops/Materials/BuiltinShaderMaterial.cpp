/*
 * Turns a shader ID from the graphics settings into a live shader and keeps the caller's material
 * slot matched to it. The settings overload drops mode 0 and forwards to the ID overload, which
 * resolves the shader, checks its pass count and only then touches the slot. No state lives here,
 * so the caller must pass the same slot on each call to reuse its material.
 */
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

Shader* ResolveBuiltinShader(int32_t id)
{
    if (id == 0)
        return nullptr;
    Object* object = Object::IDToPointer(id);
    // An ID can name an object that is not in memory yet, so it is read at once; without a manager
    // the result stays null.
    if (object == nullptr)
        if (PersistentManager* manager = GetPersistentManagerPtr())
            object = manager->ReadObjectNow(id);
    // The ID may name an object of another kind, which gives null instead of a wrong cast.
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}

Shader* EnsureBuiltinShaderMaterial(int32_t shaderInstanceID, Material*& material, int minimumPasses)
{
    Shader* shader = ResolveBuiltinShader(shaderInstanceID);
    if (shader == nullptr)
        return nullptr;
    ShaderLab::RuntimeShader* parsed = shader->GetShaderLabShader();
    // Missing parsed data or an empty sub-shader list counts as 0 passes, so such a shader fails a
    // minimum of 2 without being dereferenced.
    const int passes = parsed != nullptr && parsed->GetSubShaderCount() != 0
                           ? parsed->GetSubShader(parsed->GetActiveSubShaderIndex()).GetPassCount()
                           : 0;
    if (passes < minimumPasses)
    {
        LogReport(kLogModeError, shader->GetInstanceID(),
                  "This custom render path shader needs to have at least %i passes.", minimumPasses);
        return nullptr;
    }
    if (material == nullptr)
        material = Material::CreateMaterial(shader, kHiddenBuiltinMaterialFlags);
    else if (material->GetShader() != shader)
        material->SetShader(shader);
    return shader;
}

Shader* EnsureBuiltinShaderMaterial(const BuiltinShaderSettings& setting, Material*& material,
                                    int minimumPasses)
{
    if (setting.mode == 0)
        return nullptr;
    return EnsureBuiltinShaderMaterial(setting.shaderInstanceID, material, minimumPasses);
}
