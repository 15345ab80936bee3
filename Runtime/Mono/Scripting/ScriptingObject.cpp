/*
 * Creates, constructs, boxes and reads managed objects, strings and arrays for the engine. Making
 * an object and running its constructor are separate steps, in that order. Strings cross the
 * border by conversion between the runtime's UTF-16 and the engine's UTF-8.
 */
#include "Runtime/Mono/Scripting/ScriptingObject.h"

#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/UTF8.h"

#include <cstring>

namespace
{
// Strings up to this many code units convert through stack scratch.
constexpr int32_t kMaxStackConversionUnits = 499;
} // namespace

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    try
    {
        return brenic::NewObject(klass);
    }
    catch (const brenic::ManagedException&)
    {
        // The managed exception stops here and its details are dropped; the caller sees only null.
        return nullptr;
    }
}

void ScriptingObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingObjectPtr* exception)
{
    // Cleared before the constructor lookup, so a class without a parameterless constructor also
    // leaves the slot null.
    if (exception != nullptr)
        *exception = nullptr;
    const brenic::MethodRecord* ctor = brenic::FindMethod(object->GetClass(), ".ctor", 0);
    if (ctor == nullptr)
        return;
    // An instance method of a value type expects the address of the value, so the box header is
    // skipped.
    void* target = (object->GetClass()->traits & brenic::kClassValueType) ? ScriptingObjectUnbox(object) : object;
    ScriptingObjectPtr raised = nullptr;
    // The local slot is used only when the caller gave none. With a caller's slot, raised stays
    // null and the raise below is skipped.
    brenic::InvokeMethod(ctor, target, nullptr, exception != nullptr ? exception : &raised);
    if (raised != nullptr)
        brenic::Raise(raised);
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return *reinterpret_cast<ScriptingClassPtr*>(reinterpret_cast<char*>(object) + 8);
}

ScriptingObjectPtr ScriptingObjectBox(ScriptingClassPtr klass, void* value)
{
    return brenic::BoxValue(klass, value);
}

void* ScriptingObjectUnbox(ScriptingObjectPtr object)
{
    // Points into the box rather than at a copy, so a write through it changes the boxed value.
    // The object must be a box.
    return reinterpret_cast<char*>(object) + brenic::kBoxPayloadOffset;
}

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return brenic::NewString(utf8);
}

ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount)
{
    return brenic::NewString(utf8, byteCount);
}

core::string ScriptingStringToCpp(ScriptingStringPtr string)
{
    if (string == nullptr)
        return core::string(kMemString);
    const int32_t units = string->GetLength();
    if (units == 0)
        return core::string(kMemString);
    // Four bytes per UTF-16 unit is always enough: a single unit needs at most 3 bytes in UTF-8,
    // and a surrogate pair needs 4 for its two units.
    const size_t scratchSize = 4 * static_cast<size_t>(units);
    size_t byteCount = 0;
    if (units <= kMaxStackConversionUnits)
    {
        // The size is rounded up to a multiple of 16: 499 units need 1996 bytes, giving a
        // 2000-byte buffer. A string of 500 units takes the heap path below.
        alignas(16) char scratch[(4 * kMaxStackConversionUnits + 15) / 16 * 16];
        UTF16ToUTF8(string->GetChars(), static_cast<size_t>(units), scratch, &byteCount);
        return core::string(scratch, byteCount, kMemString);
    }
    char* scratch = static_cast<char*>(AllocateWithLabel(scratchSize, 1, kMemTempAlloc));
    UTF16ToUTF8(string->GetChars(), static_cast<size_t>(units), scratch, &byteCount);
    // The result must be built before the scratch is freed, since it is filled from that memory.
    core::string result(scratch, byteCount, kMemString);
    FreeWithLabel(scratch, kMemTempAlloc);
    return result;
}

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int, int32_t length)
{
    return brenic::NewArray(elementClass, length);
}

int32_t GetScriptingArrayLength(ScriptingArrayPtr array)
{
    // A null array counts as empty, so callers can loop over it without a separate test.
    return array == nullptr ? 0 : array->GetLength();
}
