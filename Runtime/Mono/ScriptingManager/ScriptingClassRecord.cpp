/*
 * Builds and frees the zero-filled handle blocks behind ScriptingClassRecord: each table entry
 * says which class or method to look up and at which byte offset its handle goes.
 */
#include "Runtime/Mono/ScriptingManager/ScriptingClassRecord.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include <cstring>

void* NewFilledScriptingClassRecord(size_t size, const ScriptingRecordSlot* slots, size_t count)
{
    void* record = AllocateWithLabel(size, 16, kMemScriptManager, kAllocateOptionsNone);
    // Zeroing comes before the loop so that bytes no slot covers read as zero, not as leftover
    // memory.
    std::memset(record, 0, size);
    char* bytes = static_cast<char*>(record);
    const char* assembly = Scripting::kEngineAssemblyName;
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptingRecordSlot& slot = slots[i];
        if (slot.methodName == nullptr)
        {
            ScriptingClassPtr klass =
                slot.required ? Scripting::GetClassOrError(assembly, slot.namespaze, slot.className)
                              : Scripting::GetClass(assembly, slot.namespaze, slot.className);
            // The offset counts bytes from the record's start, so a handle with offset 16 is
            // written from byte 16 on.
            std::memcpy(bytes + slot.offset, &klass, sizeof(klass));
        }
        else
        {
            ScriptingMethodPtr method =
                slot.required
                    ? Scripting::GetMethodOrError(assembly, slot.namespaze, slot.className, slot.methodName)
                    : Scripting::GetMethod(assembly, slot.namespaze, slot.className, slot.methodName);
            std::memcpy(bytes + slot.offset, &method, sizeof(method));
        }
    }
    return record;
}

void DeleteScriptingClassRecord(void* record)
{
    // The first Refill hands in null, as no record came before it.
    if (record != nullptr)
        FreeWithLabel(record, kMemScriptManager);
}
