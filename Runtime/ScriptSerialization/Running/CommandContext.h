#pragma once

#include "Runtime/ScriptSerialization/Commands/TransferCommandList.h"

#include <cstddef>
#include <cstdint>

// What a command works on while a list runs, and the behaviour every back end shares: field addresses,
// sub-ranges, nested objects, array and list fields, callbacks and references by instance ID.

struct CommandCursor
{
    const TransferCommand* first;
    const TransferCommand* next;
    const TransferCommand* end;
    uint32_t remaining;
    uint32_t total;
};

struct ManagedArrayHandle
{
    ScriptingArrayPtr array;
    // -1: no array.
    int32_t length;
};

struct CommandContext
{
    bool baseIsObject;
    // A managed object, or the memory that holds an embedded struct.
    void* base;
    ScriptingClassPtr klass;
    // Where the struct lies in base; -1 at object level.
    int32_t embeddedOffset;
    CommandCursor* cursor;
    void* transfer;
    ManagedArrayHandle array;
};

// Offsets of value-type fields count the 16-byte header of their boxed form.
inline void* GetFieldAddress(const CommandFieldInfo& info, const CommandContext& context)
{
    char* base = static_cast<char*>(context.base);
    if (context.baseIsObject)
        return base + info.fieldOffset;
    return base + info.fieldOffset + context.embeddedOffset - 16;
}

template <typename T>
T& FieldAt(const CommandFieldInfo& info, const CommandContext& context)
{
    return *static_cast<T*>(GetFieldAddress(info, context));
}

// The object the context stands on: a managed object, or null inside an embedded struct.
inline ScriptingObjectPtr ContextObject(const CommandContext& context)
{
    return context.baseIsObject ? static_cast<ScriptingObjectPtr>(context.base) : nullptr;
}

CommandContext MakeObjectContext(ScriptingObjectPtr instance, ScriptingClassPtr klass, void* transfer);
void ExecuteTransferCommands(const TransferCommandList& list, void* transfer, CommandContext& context);
void RunSubCommands(CommandCursor& cursor, void* transfer, CommandContext& context);
// The command's sub-range, stepped over by the outer cursor.
CommandCursor TakeSubCommands(const CommandFieldInfo& info, CommandContext& context);

// A new instance run through its default constructor (an exception is logged); null when none can be made.
ScriptingObjectPtr NewDefaultConstructedObject(ScriptingClassPtr klass);
// A zero-filled array of the class's elements.
ScriptingArrayPtr NewManagedArray(ScriptingClassPtr elementClass, int32_t length);
int32_t ManagedElementSize(ScriptingClassPtr elementClass);

// The object held by a class-typed field; a null field receives a new default instance, stored into the
// field when store is set.
ScriptingObjectPtr GetOrCreateFieldObject(const CommandFieldInfo& info, const CommandContext& context, bool store);
// The context of a nested class field; false when no instance could be made for a null field.
bool MakeNestedContext(const CommandFieldInfo& info, const CommandContext& context, CommandContext& nested);
// Runs a nested class's sub-range on its nested context.
void RunNestedClassCommand(const CommandFieldInfo& info, CommandContext& context);

// An array field, or a generic list field through its item array and size.
class ArrayFieldAccessor
{
public:
    ArrayFieldAccessor(const CommandContext& context, const CommandFieldInfo& info);
    ManagedArrayHandle GetArray() const;
    void SetArray(const ManagedArrayHandle& handle);
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }

private:
    const CommandContext& m_Context;
    const CommandFieldInfo& m_Info;
    ScriptingObjectPtr m_List;
    ScriptingClassPtr m_ElementClass;
    int32_t m_ItemsOffset;
    int32_t m_SizeOffset;
};

// How an array or list field is stored back after the element function ran.
enum ArrayFieldPolicy
{
    // Reading back ends: stored back whenever the handle holds an array.
    kArrayFieldStoreBack,
    // Writing back ends: a missing array is handed on as an empty one; nothing is stored back.
    kArrayFieldWriteOnly,
    // Remapping with write-back: a missing array is handed on as an empty one and stored back.
    kArrayFieldMakeAndStoreBack,
};
void RunArrayFieldCommand(const CommandFieldInfo& info, CommandContext& context, ArrayFieldPolicy policy);

// Element i's context of an array of nested classes; a null reference element is first replaced by a new
// default instance stored into the array. False when no instance could be made.
bool MakeArrayElementContext(const CommandFieldInfo& info, const CommandContext& context, int32_t index,
                             CommandContext& element);

// Calls the callback command's method on the context's object or struct; an exception is logged.
void InvokeCallbackCommand(const CommandFieldInfo& info, const CommandContext& context);

// The managed object of an engine object; with kReadInLoadModeOne in the options (inside a file read)
// the lookup is the thread-safe one, and a target that the load has not made yet is produced.
ScriptingObjectPtr ScriptingObjectFromInstanceID(int32_t instanceID, uint32_t options);
// As above for the field's reference, null unless the object's class is the value class or derives from
// it. Inside a file read a reference that stays null so is warned about, naming the field.
ScriptingObjectPtr ReferenceFromInstanceID(const CommandFieldInfo& info, int32_t instanceID,
                                           uint32_t options);
