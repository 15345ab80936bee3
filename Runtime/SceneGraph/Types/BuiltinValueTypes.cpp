/*
 * Gives storage to the records of the built-in value types and enters them in a registry. Each
 * record starts as the unregistered placeholder, and registration overwrites it in place, so
 * pointers to these statics stay valid throughout. The registry keeps the addresses, so the
 * records must outlive it.
 */
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include "Runtime/SceneGraph/Types/TypeRegistry.h"

// Until registration runs, className is "[UNREGISTERED]" and persistentTypeID is -1, and type
// tests against these records fail.
TypeRecord BuiltinValueTypes::Int;
TypeRecord BuiltinValueTypes::Bool;
TypeRecord BuiltinValueTypes::Float;
TypeRecord BuiltinValueTypes::MonoObject;
TypeRecord BuiltinValueTypes::Collision;
TypeRecord BuiltinValueTypes::Vector3f;
TypeRecord BuiltinValueTypes::RootMotionData;
TypeRecord BuiltinValueTypes::Collision2D;
TypeRecord BuiltinValueTypes::AudioMixerLiveUpdateFloat;
TypeRecord BuiltinValueTypes::AudioMixerLiveUpdateBool;
TypeRecord BuiltinValueTypes::Polygon2D;
TypeRecord BuiltinValueTypes::Void;

void RegisterBuiltinValueTypes(TypeRegistry& registry)
{
    // The ID is a lookup key and must be unique: a second record under 100000 would raise the
    // conflict report and take over the ID. The order of the calls does not follow the IDs.
    registry.RegisterBuiltinValueType(100000, &BuiltinValueTypes::Int, "int", "");
    registry.RegisterBuiltinValueType(100001, &BuiltinValueTypes::Bool, "bool", "");
    registry.RegisterBuiltinValueType(100002, &BuiltinValueTypes::Float, "float", "");
    registry.RegisterBuiltinValueType(100011, &BuiltinValueTypes::Void, "void", "");
    registry.RegisterBuiltinValueType(100010, &BuiltinValueTypes::Polygon2D, "Polygon2D", "");
    registry.RegisterBuiltinValueType(100005, &BuiltinValueTypes::Vector3f, "Vector3f", "");
    registry.RegisterBuiltinValueType(100009, &BuiltinValueTypes::AudioMixerLiveUpdateBool,
                                      "AudioMixerLiveUpdateBool", "");
    registry.RegisterBuiltinValueType(100008, &BuiltinValueTypes::AudioMixerLiveUpdateFloat,
                                      "AudioMixerLiveUpdateFloat", "");
    registry.RegisterBuiltinValueType(100004, &BuiltinValueTypes::Collision, "Collision", "");
    registry.RegisterBuiltinValueType(100007, &BuiltinValueTypes::Collision2D, "Collision2D", "");
    registry.RegisterBuiltinValueType(100003, &BuiltinValueTypes::MonoObject, "MonoObject", "");
    registry.RegisterBuiltinValueType(100006, &BuiltinValueTypes::RootMotionData, "RootMotionData", "");
}
