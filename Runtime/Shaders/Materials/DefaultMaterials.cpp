#include "Runtime/Shaders/Materials/DefaultMaterials.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
Material* s_HiddenMaterial = nullptr;
Material* s_StandardMaterial = nullptr;
Material* s_StencilWriteMaterial = nullptr;

void Release(Material*& material)
{
    if (material != nullptr)
        DestroyMaterialObject(material);
    material = nullptr;
}
} // namespace

void InitializeDefaultMaterials()
{
    if (s_HiddenMaterial == nullptr)
        s_HiddenMaterial = CreateMaterialObject(kDefaultMaterialHideFlags, kMemMaterial);
}

void CleanupDefaultMaterials()
{
    Release(s_HiddenMaterial);
    Release(s_StandardMaterial);
    Release(s_StencilWriteMaterial);
}

Material* GetHiddenDefaultMaterial()
{
    return s_HiddenMaterial;
}

Material*& DefaultStandardMaterialSlot()
{
    return s_StandardMaterial;
}

Material*& StencilWriteMaterialSlot()
{
    return s_StencilWriteMaterial;
}

namespace
{
RegisterRuntimeInitializeAndCleanup s_DefaultMaterialsRegistration([](void*)
                                                                   { InitializeDefaultMaterials(); },
                                                                   [](void*) { CleanupDefaultMaterials(); });
} // namespace
