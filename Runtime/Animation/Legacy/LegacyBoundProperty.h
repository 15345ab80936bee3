#pragma once

#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

#include <cstdint>

class AnimationState;
class Object;

// What one distinct animated property of a legacy Animation component writes to.
struct LegacyBoundProperty
{
    enum Kind : int32_t
    {
        kUnbound = 0,
        kLocalPosition = 1,
        kLocalRotation = 2,
        kLocalScale = 3,
        kLocalEuler = 4,
        kFloatField = 5,
        kBoolField = 6,
        kGameObjectActive = 7,
        kMaterialField = 8,
        kSpriteField = 9,
        kMaterialFloat = 10,
        kMaterialComponent = 11,
        kMaterialScaleOffset = 12,
    };
    static int32_t MaterialKind(int32_t kind) { return kind & 0xf; }
    static int32_t MaterialNameID(int32_t kind) { return (kind >> 4) & 0xffffff; }
    static int32_t MaterialComponent(int32_t kind) { return (kind >> 28) & 0xf; }
    static int32_t MakeMaterialKind(int32_t kind, int32_t nameID, int32_t component)
    {
        return kind | ((nameID & 0xffffff) << 4) | (component << 28);
    }

    // The field's address, or for material kinds the material index.
    void* property = nullptr;
    int32_t kind = kUnbound;
    // Set when the animator's generic binding resolved the property; the record holds what it bound.
    const IAnimationBinding* customBinding = nullptr;
    BoundCurve customBound;
    Object* target = nullptr;
    int32_t targetInstanceID = 0;
    // Bit k: cached active state k has a curve for this property.
    uint32_t activeStateMask = 0;
};
