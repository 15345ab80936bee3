#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

class Object;
struct TypeRecord;

// How a factory is asked to make an object: the default path takes the instance-ID map's mutex; a
// loading thread makes objects that are entered into the map later; a caller that already holds the
// mutex says so.
enum ObjectCreationMode : int
{
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1,
    kCreateObjectDefaultNoLock = 2,
};

typedef Object* (*ObjectFactoryFunction)(MemLabelIdentifier label, ObjectCreationMode mode);
typedef void (*TypeCallbackFunction)();

struct TypeAttribute
{
    const TypeRecord* type;
    const void* data;
};

enum : uint32_t
{
    kUndefinedRuntimeTypeIndex = 0x80000000u,
};

// One class (or built-in value type) of the engine. A default-constructed record is the placeholder
// that an unregistered class keeps: its index matches no range, so type tests against it fail.
struct TypeRecord
{
    const TypeRecord* base = nullptr;
    ObjectFactoryFunction factory = nullptr;
    const char* className = "[UNREGISTERED]";
    const char* classNamespace = "";
    int32_t persistentTypeID = -1;
    int32_t size = -1;
    uint32_t runtimeTypeIndex = kUndefinedRuntimeTypeIndex;
    int32_t descendantCount = 0;
    uint8_t isAbstract = 0;
    uint8_t flags1 = 0;
    uint8_t flags2 = 0;
    uint8_t isExcluded = 0;
    const TypeAttribute* attributes = nullptr;
    uint64_t attributeCount = 0;

    // This class or one derived from it: the subtree of a class is one contiguous index range.
    bool IsDerivedFrom(const TypeRecord* other) const
    {
        return runtimeTypeIndex - other->runtimeTypeIndex < static_cast<uint32_t>(other->descendantCount);
    }
    bool IsRegistered() const { return runtimeTypeIndex != kUndefinedRuntimeTypeIndex; }
    const char* GetName() const { return className; }
};

// The range test on a bare index, as objects and component lists store it.
inline bool IsRuntimeTypeIndexInRange(uint32_t index, const TypeRecord* type)
{
    return index - type->runtimeTypeIndex < static_cast<uint32_t>(type->descendantCount);
}

// What a class hands to the registry: the record's contents, where the record lives and the class-wide
// callbacks.
struct TypeRegistrationDescriptor
{
    TypeRecord record;
    TypeRecord* home = nullptr;
    TypeCallbackFunction initializer = nullptr;
    TypeCallbackFunction postInitializer = nullptr;
    TypeCallbackFunction cleanup = nullptr;
};
