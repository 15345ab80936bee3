#pragma once

#include <cstdint>

// Opaque handles the engine passes to and from the managed runtime.

namespace System
{
class Object;
class String;
class Array;
} // namespace System

namespace brenic
{
struct ClassRecord;
struct MethodRecord;
struct FieldRecord;
struct TypeRecord;
struct ImageRecord;
struct ThreadRecord;
struct DomainRecord;
} // namespace brenic

typedef System::Object* ScriptingObjectPtr;
typedef System::Array* ScriptingArrayPtr;
typedef System::String* ScriptingStringPtr;
typedef brenic::ClassRecord* ScriptingClassPtr;
typedef brenic::FieldRecord* ScriptingFieldPtr;
typedef const brenic::TypeRecord* ScriptingTypePtr;
typedef const brenic::ImageRecord* ScriptingImagePtr;
typedef brenic::ThreadRecord* ScriptingThreadPtr;
typedef brenic::DomainRecord* ScriptingDomainPtr;
typedef uint32_t ScriptingGCHandle;

// A runtime method with a one-byte flag; every lookup gives flag 0 (the script method cache uses it).
struct ScriptingMethodPtr
{
    brenic::MethodRecord* method = nullptr;
    uint8_t flag = 0;

    ScriptingMethodPtr() = default;
    ScriptingMethodPtr(brenic::MethodRecord* m) : method(m) {}
    explicit operator bool() const { return method != nullptr; }
    bool operator==(const ScriptingMethodPtr& other) const { return method == other.method && flag == other.flag; }
};
