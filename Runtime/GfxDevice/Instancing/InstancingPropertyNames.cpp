/*
 * Resolves the built-in array names to property ids during static initialisation and maps an id
 * back to its bit by a linear search.
 */
#include "Runtime/GfxDevice/Instancing/InstancingPropertyNames.h"

namespace
{
struct InstancingNamesInitializer
{
    InstancingNamesInitializer()
    {
        names.baseInstanceID.Init("plimo_BaseInstanceID");
        names.builtins[kInstancingLODFade].Init("plimo_LODFadeArray");
        names.builtins[kInstancingSpriteFlip].Init("plimo_SpriteFlipArray");
        names.builtins[kInstancingSpriteColor].Init("plimo_SpriteRendererColorArray");
        names.builtins[kInstancingObjectToWorld].Init("plimo_ObjectToWorldArray");
        names.builtins[kInstancingWorldToObject].Init("plimo_WorldToObjectArray");
    }
    InstancingPropertyNames names;
};

InstancingNamesInitializer s_Names;
} // namespace

const InstancingPropertyNames& GetInstancingPropertyNames()
{
    return s_Names.names;
}

int FindInstancingBuiltin(int32_t name)
{
    for (int bit = 0; bit < kInstancingBuiltinCount; ++bit)
    {
        // Unresolved names hold -1, so without the second test a lookup of -1 would match the
        // first of them.
        if (s_Names.names.builtins[bit].index == name && name != -1)
            return bit;
    }
    return -1;
}
