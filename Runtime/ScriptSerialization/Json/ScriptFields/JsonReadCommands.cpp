/*
 * Fills the fields of managed objects from a JSON document, one command per field. Each command
 * gets a field description and a context, takes the JsonReadTransfer from the context and asks it
 * for the member by name. The row templates supply the commands for values, strings, wrapped
 * engine values and references, while the functions after them handle array fields, nested classes
 * and callbacks; FillJsonReadCommandTable gathers both into one table. The commands share the
 * reader's state: DidReadLastField speaks of the latest transfer, so it is asked straight after
 * it, and each member entered must be left again.
 */
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonEngineValueOf.h"
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonScriptFields.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The JSON reader's commands: a field changes only when its member is present. Arrays of values,
// strings, wrapped values and references become empty when their member is null or no array; nested
// classes are filled member by member, a null class field receiving a default instance first.

namespace
{
// The cast is unchecked, so the commands here may run only with a context whose transfer is a
// JsonReadTransfer.
JsonReadTransfer& ReaderOf(const CommandContext& context)
{
    return *static_cast<JsonReadTransfer*>(context.transfer);
}

// The handle keeps its array when the length matches; otherwise a new array of that length.
bool SizeArray(ManagedArrayHandle& handle, ScriptingClassPtr elementClass, int32_t count)
{
    // A null array is replaced even when count is 0, so an empty JSON array turns a null field
    // into an array of length 0. A kept array also keeps its elements: with 3 present and 3 read,
    // the caller overwrites them in place; with 4 read, it starts from a new array. On failure the
    // handle is unchanged.
    if (handle.array == nullptr || handle.length != count)
    {
        ScriptingArrayPtr array = NewManagedArray(elementClass, count);
        if (array == nullptr)
            return false;
        handle = {array, count};
    }
    return true;
}

template <class Row>
struct InPlaceJsonRead
{
    typedef typename Row::Value Value;

    // The reader writes straight into the field, so there is no temporary and no DidReadLastField
    // test as in the other commands.
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        ReaderOf(context).Transfer(FieldAt<Value>(info, context), info.fieldName, info.metaFlags);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        dynamic_array<Value> values(kMemTempAlloc);
        reader.TransferArray(values, info.fieldName, info.metaFlags);
        if (!reader.DidReadLastField())
            return;
        const int32_t count = static_cast<int32_t>(values.size());
        // SizeArray stands first so that it runs for a count of 0 too; the second test then skips
        // a copy that would have no element to address.
        if (!SizeArray(context.array, info.valueClass, count) || count == 0)
            return;
        // A block copy is right only when a managed element is exactly as wide as Value. If the
        // sizes differ, nothing is copied and the array stays as SizeArray left it.
        if (ManagedElementSize(info.valueClass) == static_cast<int32_t>(sizeof(Value)))
            std::memcpy(ScriptingArrayElementAddress(context.array.array, 0, sizeof(Value)), values.data(),
                        sizeof(Value) * static_cast<size_t>(count));
    }

    static void FixedBuffer(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        dynamic_array<Value> values(kMemTempAlloc);
        reader.TransferArray(values, info.fieldName, info.metaFlags);
        if (!reader.DidReadLastField())
            return;
        // The storage of a fixed buffer is part of the object and cannot grow, so its byte size
        // sets the limit. With 16 bytes and 4-byte values the capacity is 4: of 6 values read the
        // first 4 are kept, while 2 values read leave the last two slots unchanged. A negative
        // size counts as 0.
        const size_t capacity = static_cast<size_t>(std::max(0, ScriptingClassGetArrayElementSize(info.fieldClass))) /
                                sizeof(Value);
        const size_t kept = std::min(values.size(), capacity);
        if (kept != 0)
            std::memcpy(&FieldAt<Value>(info, context), values.data(), sizeof(Value) * kept);
    }
};

struct StringJsonRead
{
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        core::string text(kMemTempAlloc);
        reader.Transfer(text, info.fieldName, info.metaFlags);
        // The managed string is created only after the test, so a missing member leaves the old
        // string reference in the field.
        if (reader.DidReadLastField())
            FieldAt<ScriptingStringPtr>(info, context) = ScriptingStringNew(text.c_str());
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        dynamic_array<core::string> texts(kMemTempAlloc);
        reader.TransferArray(texts, info.fieldName, info.metaFlags);
        if (!reader.DidReadLastField())
            return;
        const int32_t count = static_cast<int32_t>(texts.size());
        if (!SizeArray(context.array, info.valueClass, count))
            return;
        for (int32_t i = 0; i < count; ++i)
            ScriptingArraySetElement(context.array.array, i,
                                     reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(texts[i].c_str())));
    }
};

template <class Row>
struct EngineValueJsonRead
{
    // Most wrapped types are read as themselves; RectOffsetValue is mapped to RectOffset, so the
    // type read here is also the type looked up in the managed object.
    typedef typename JsonEngineValueOf<typename Row::Value>::Type Value;

    // The managed object of a slot receives the value; a null slot gets a new default instance first.
    static void Store(ScriptingObjectPtr& slot, ScriptingClassPtr klass, const Value& value)
    {
        if (slot == nullptr)
        {
            slot = ScriptingObjectNew(klass);
            if (slot == nullptr)
                return;
            Scripting::RunDefaultConstructorAndLogException(slot);
        }
        // Assigned last, so the JSON value replaces whatever the constructor set up. An object
        // that was already in the slot keeps its identity, and other references to it see the new
        // value. If no wrapped value is found, the object is left alone.
        if (Value* target = GetWrappedEngineValue<Value>(slot))
            *target = value;
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        // Starts out default constructed and not from the object's current value. When the member
        // is present the whole value is replaced, so parts missing inside it do not keep what the
        // managed object held.
        Value value;
        reader.Transfer(value, info.fieldName, info.metaFlags);
        if (!reader.DidReadLastField())
            return;
        ScriptingObjectPtr& slot = FieldAt<ScriptingObjectPtr>(info, context);
        Store(slot, info.valueClass, value);
        // Comes after Store so that the callback sees the values just read. Rows without the flag
        // compile no call at all.
        if constexpr (Row::kCallsAfterDeserialize)
            CallGUIStyleAfterDeserialize(slot);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        std::vector<Value> values;
        reader.TransferArray(values, info.fieldName, info.metaFlags);
        if (!reader.DidReadLastField())
            return;
        const int32_t count = static_cast<int32_t>(values.size());
        if (!SizeArray(context.array, info.valueClass, count))
            return;
        // In a kept array the existing objects are overwritten in place. In a new array the slots
        // start out null, so Store creates an instance for each: going from 2 elements to 3 gives
        // three new objects, not one.
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingObjectPtr& slot = *static_cast<ScriptingObjectPtr*>(
                ScriptingArrayElementAddress(context.array.array, i, sizeof(ScriptingObjectPtr)));
            Store(slot, info.valueClass, values[static_cast<size_t>(i)]);
        }
        if constexpr (Row::kCallsAfterDeserialize)
            CallGUIStyleAfterDeserializeOnElements(context.array.array, count);
    }
};

struct ReferenceJsonRead
{
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        int32_t instanceID = 0;
        reader.TransferObjectReference(instanceID, info.fieldName, info.metaFlags);
        // The ID is turned into an object only if the member was read; otherwise the initial 0
        // would overwrite the present reference.
        if (reader.DidReadLastField())
            FieldAt<ScriptingObjectPtr>(info, context) =
                ReferenceFromInstanceID(info, instanceID, reader.GetFlags());
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        JsonReadTransfer& reader = ReaderOf(context);
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        reader.TransferObjectReferenceArray(instanceIDs, info.fieldName, info.metaFlags);
        if (!reader.DidReadLastField())
            return;
        const int32_t count = static_cast<int32_t>(instanceIDs.size());
        if (!SizeArray(context.array, info.valueClass, count))
            return;
        for (int32_t i = 0; i < count; ++i)
            ScriptingArraySetElement(context.array.array, i,
                                     ReferenceFromInstanceID(info, instanceIDs[i], reader.GetFlags()));
    }
};

// Rows without a specialization are read in place, as raw bytes of Row::Value. A row whose field
// holds a managed object therefore needs its own entry here, or its reference would be treated as
// the value.
template <class Row>
struct JsonReadRowSelect
{
    typedef InPlaceJsonRead<Row> Type;
};
template <>
struct JsonReadRowSelect<StringRow>
{
    typedef StringJsonRead Type;
};
template <>
struct JsonReadRowSelect<ReferenceRow>
{
    typedef ReferenceJsonRead Type;
};
template <>
struct JsonReadRowSelect<AnimationCurveRow>
{
    typedef EngineValueJsonRead<AnimationCurveRow> Type;
};
template <>
struct JsonReadRowSelect<GradientRow>
{
    typedef EngineValueJsonRead<GradientRow> Type;
};
template <>
struct JsonReadRowSelect<RectOffsetRow>
{
    typedef EngineValueJsonRead<RectOffsetRow> Type;
};
template <>
struct JsonReadRowSelect<GUIStyleRow>
{
    typedef EngineValueJsonRead<GUIStyleRow> Type;
};

// Gives the selected reader the shape of a template over Row, which is what FillRowFunctions takes
// as its argument.
template <class Row>
struct JsonReadRow : JsonReadRowSelect<Row>::Type
{
};

// Gives a name in every case: a null class, a null name and an empty name all end up as "Generic
// Mono".
const char* ObjectTypeName(ScriptingClassPtr klass)
{
    const char* name = klass != nullptr ? ScriptingClassGetName(klass) : nullptr;
    return name != nullptr && name[0] != '\0' ? name : "Generic Mono";
}

void ReadCallback(const CommandFieldInfo& info, CommandContext& context)
{
    // Only callbacks marked afterDeserialize run while reading, and kSkipSerializationCallbacks on
    // the reader turns those off too.
    if (info.afterDeserialize && (ReaderOf(context).GetFlags() & kSkipSerializationCallbacks) == 0)
        InvokeCallbackCommand(info, context);
}

void ReadArrayField(const CommandFieldInfo& info, CommandContext& context)
{
    // The Array functions leave their result in context.array and do not touch the field. Since
    // SizeArray may have put a new array there, the store-back mode is requested.
    RunArrayFieldCommand(info, context, kArrayFieldStoreBack);
}

void ReadNestedClass(const CommandFieldInfo& info, CommandContext& context)
{
    // The nested object first: a null class field gets its default instance whatever the JSON holds.
    CommandCursor sub = TakeSubCommands(info, context);
    CommandContext nested;
    const bool hasObject = MakeNestedContext(info, context, nested) && nested.base != nullptr;
    JsonReadTransfer& reader = ReaderOf(context);
    // EnterMember stands first in the condition so that it runs even without a nested object:
    // LeaveMember below is called in every case and needs its counterpart.
    if (reader.EnterMember(info.fieldName, info.metaFlags, ObjectTypeName(info.fieldClass)) && hasObject)
        RunSubCommands(sub, context.transfer, nested);
    reader.LeaveMember();
}

void ReadNestedClassArray(const CommandFieldInfo& info, CommandContext& context)
{
    CommandCursor elements = TakeSubCommands(info, context);
    JsonReadTransfer& reader = ReaderOf(context);
    size_t count = 0;
    // Absent, or not an array: the field is left as it was.
    if (reader.EnterArrayMember(info.fieldName, info.metaFlags, &count) &&
        count <= static_cast<size_t>(INT32_MAX) &&
        SizeArray(context.array, info.valueClass, static_cast<int32_t>(count)))
    {
        // SelectElement moves the reader's current node, so the array node is remembered here,
        // used to select each element and restored before LeaveMember.
        const JsonValue* array = reader.GetCurrentNode();
        for (size_t i = 0; i < count; ++i)
        {
            reader.SelectElement(array, i, ObjectTypeName(info.valueClass));
            CommandContext element;
            // A failure concerns this element alone; the ones after it are still read.
            if (!MakeArrayElementContext(info, context, static_cast<int32_t>(i), element))
                continue;
            // Each element runs from its own copy of the cursor, so the second element starts at
            // the first sub-command again and not where the first one stopped.
            CommandCursor cursor = elements;
            RunSubCommands(cursor, context.transfer, element);
        }
        reader.SetCurrentNode(array);
    }
    reader.LeaveMember();
}
} // namespace

void FillJsonReadCommandTable(TransferCommandTable& table)
{
    // Cleared first, so an entry that neither the rows nor the four assignments below set stays
    // null.
    TransferCommandTableFunctions functions = {};
    FillRowFunctions<JsonReadRow>(functions);
    functions.callbackMethodCommand = &ReadCallback;
    functions.arrayFieldCommand = &ReadArrayField;
    functions.nestedClassCommand = &ReadNestedClass;
    functions.nestedClassArrayCommand = &ReadNestedClassArray;
    FillTransferCommandTable(table, functions);
}
