#pragma once

#include "Runtime/SceneGraph/Types/TypeRecord.h"

class TypeRegistry;

// Records of the plain value types that travel with messages: no base, no factory, size 0.
struct BuiltinValueTypes
{
    static TypeRecord Int;
    static TypeRecord Bool;
    static TypeRecord Float;
    static TypeRecord MonoObject;
    static TypeRecord Collision;
    static TypeRecord Vector3f;
    static TypeRecord RootMotionData;
    static TypeRecord Collision2D;
    static TypeRecord AudioMixerLiveUpdateFloat;
    static TypeRecord AudioMixerLiveUpdateBool;
    static TypeRecord Polygon2D;
    static TypeRecord Void;
};

// Registers the twelve value types (class IDs 100000 to 100011) in the engine's fixed order.
void RegisterBuiltinValueTypes(TypeRegistry& registry);
