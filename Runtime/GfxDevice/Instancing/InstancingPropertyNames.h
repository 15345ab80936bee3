#pragma once

#include "Runtime/ShaderProperties/FastPropertyName.h"

// The built-in per-instance arrays, by their bit in an instancing layout's built-in mask.
enum InstancingBuiltinArray
{
    kInstancingLODFade = 0,
    kInstancingSpriteFlip = 1,
    kInstancingSpriteColor = 2,
    kInstancingObjectToWorld = 3,
    kInstancingWorldToObject = 4,
    kInstancingBuiltinCount = 5,
};

// "plimo_BaseInstanceID" and the built-in array names as property ids, resolved by a static initialiser
// (each -1 until the property-name registry exists).
struct InstancingPropertyNames
{
    FastPropertyName baseInstanceID;
    FastPropertyName builtins[kInstancingBuiltinCount];
};

const InstancingPropertyNames& GetInstancingPropertyNames();
// The built-in array's bit for a property id, or -1.
int FindInstancingBuiltin(int32_t name);
