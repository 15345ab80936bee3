#pragma once

class Material;

// The materials the engine keeps for itself: a hidden one made at start-up, and "Standard" and
// "Hidden/Internal-StencilWrite", made on demand by the shader system.
void InitializeDefaultMaterials();
void CleanupDefaultMaterials();
Material* GetHiddenDefaultMaterial();
Material*& DefaultStandardMaterialSlot();
Material*& StencilWriteMaterialSlot();

// Hide flags of the hidden material: kept out of the scene, not saved, not unloaded.
enum
{
    kDefaultMaterialHideFlags = 61
};
