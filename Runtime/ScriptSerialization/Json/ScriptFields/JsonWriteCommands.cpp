/*
 * Supplies the functions that write script fields as JSON, one handler family per row type plus
 * handlers for callbacks, array fields and nested classes. FillJsonWriteCommandTable puts them
 * into the table the command runner uses. The handlers recover the writer from context.transfer by
 * an unchecked cast, so this table may run only with a JsonWriteTransfer. Nested classes recurse:
 * their sub-commands are handed to the writer as an object whose Transfer runs them inside the
 * named member.
 */
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonEngineValueOf.h"
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonScriptFields.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"

#include <algorithm>

// The JSON writer's commands: each serialized field becomes a member named after it. Arrays of values
// are written from views over the managed storage; strings, wrapped engine values and references go
// through temporaries. Null values are written as their defaults and the fields stay null.

namespace
{
JsonWriteTransfer& WriterOf(const CommandContext& context)
{
    return *static_cast<JsonWriteTransfer*>(context.transfer);
}

// Lets the result size a temporary or bound a loop directly: a null array counts as empty, and a
// negative length becomes 0 instead of turning into a huge value when cast to size_t.
int32_t HandleLength(const ManagedArrayHandle& handle)
{
    return handle.array != nullptr ? std::max(0, handle.length) : 0;
}

// An engine array over storage it does not own.
template <typename T>
dynamic_array<T> ViewOf(T* first, int32_t count)
{
    // The view holds only pointers into the storage, so it must not be used after that storage
    // goes away. A count of 0 makes an empty range, for which first may be null.
    dynamic_array<T> view(kMemTempAlloc);
    view.assign_external(first, first + count);
    return view;
}

// The default handler, for rows whose field memory can be read directly as a Value; nothing is
// converted on the way to the writer.
template <class Row>
struct InPlaceJsonWrite
{
    typedef typename Row::Value Value;

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        WriterOf(context).Transfer(FieldAt<Value>(info, context), info.fieldName, info.metaFlags);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        // The array comes from context.array, not from the field, so the context has to be set up
        // before an Array handler runs.
        const ManagedArrayHandle& handle = context.array;
        // The view steps through the storage by sizeof(Value), so the managed element must have
        // exactly that size. With 4-byte elements and an 8-byte Value it would read past the end;
        // a mismatch is written as an empty array instead.
        const bool fits = ManagedElementSize(info.valueClass) == static_cast<int32_t>(sizeof(Value));
        const int32_t count = fits ? HandleLength(handle) : 0;
        // An empty array has no element 0 and a null one no storage, so the address is asked for
        // only when there is something to view.
        Value* first = count != 0 ? static_cast<Value*>(ScriptingArrayElementAddress(handle.array, 0, sizeof(Value)))
                                  : nullptr;
        dynamic_array<Value> view = ViewOf(first, count);
        WriterOf(context).TransferArray(view, info.fieldName, info.metaFlags);
    }

    static void FixedBuffer(const CommandFieldInfo& info, CommandContext& context)
    {
        // The buffer's length is not stored with the field; it follows from the size of the
        // field's class. A size of 12 bytes with a 4-byte Value gives 3 elements, and a negative
        // size gives none.
        const int32_t count =
            std::max(0, ScriptingClassGetArrayElementSize(info.fieldClass)) / static_cast<int32_t>(sizeof(Value));
        dynamic_array<Value> view = ViewOf(&FieldAt<Value>(info, context), count);
        WriterOf(context).TransferArray(view, info.fieldName, info.metaFlags);
    }
};

struct StringJsonWrite
{
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        core::string text = ScriptingStringToCpp(FieldAt<ScriptingStringPtr>(info, context));
        WriterOf(context).Transfer(text, info.fieldName, info.metaFlags);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        const ManagedArrayHandle& handle = context.array;
        const int32_t count = HandleLength(handle);
        dynamic_array<core::string> texts(static_cast<size_t>(count), kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
            texts[i] = ScriptingStringToCpp(
                reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObjectElement(handle.array, i)));
        WriterOf(context).TransferArray(texts, info.fieldName, info.metaFlags);
    }
};

// For fields that hold a managed object around a native value. JsonEngineValueOf maps the row's
// value type to the type that the writer is given.
template <class Row>
struct EngineValueJsonWrite
{
    typedef typename JsonEngineValueOf<typename Row::Value>::Type Value;

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        ScriptingObjectPtr object = FieldAt<ScriptingObjectPtr>(info, context);
        // A new object only for its default value; the field stays null.
        if (object == nullptr)
            object = NewDefaultConstructedObject(info.fieldClass);
        const Value* wrapped = GetWrappedEngineValue<Value>(object);
        // The wrapper may yield no value even after a default object was made; a default Value is
        // then written, so the member does not disappear.
        Value copy = wrapped != nullptr ? *wrapped : Value();
        WriterOf(context).Transfer(copy, info.fieldName, info.metaFlags);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        const ManagedArrayHandle& handle = context.array;
        const int32_t count = HandleLength(handle);
        dynamic_array<Value> values(static_cast<size_t>(count), kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
        {
            // Unlike Single, no temporary managed object is made here: an element without a
            // wrapped value leaves its slot as the array's construction made it.
            if (const Value* wrapped = GetWrappedEngineValue<Value>(ScriptingArrayGetObjectElement(handle.array, i)))
                values[i] = *wrapped;
        }
        WriterOf(context).TransferArray(values, info.fieldName, info.metaFlags);
    }
};

struct ReferenceJsonWrite
{
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        // References go to the writer as instance IDs through their own call, which keeps them
        // apart from plain integer members.
        int32_t instanceID = Scripting::GetInstanceIDFromScriptingWrapper(FieldAt<ScriptingObjectPtr>(info, context));
        WriterOf(context).TransferObjectReference(instanceID, info.fieldName, info.metaFlags);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        const ManagedArrayHandle& handle = context.array;
        const int32_t count = HandleLength(handle);
        dynamic_array<int32_t> instanceIDs(static_cast<size_t>(count), kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
            instanceIDs[i] = Scripting::GetInstanceIDFromScriptingWrapper(ScriptingArrayGetObjectElement(handle.array, i));
        WriterOf(context).TransferObjectReferenceArray(instanceIDs, info.fieldName, info.metaFlags);
    }
};

// Picks the handler at compile time. A row without a specialization goes to InPlaceJsonWrite, so a
// new row whose field holds a managed reference instead of the value itself must get a
// specialization here, or its pointer bits would be written as the value.
template <class Row>
struct JsonWriteRowSelect
{
    typedef InPlaceJsonWrite<Row> Type;
};
template <>
struct JsonWriteRowSelect<StringRow>
{
    typedef StringJsonWrite Type;
};
template <>
struct JsonWriteRowSelect<ReferenceRow>
{
    typedef ReferenceJsonWrite Type;
};
template <>
struct JsonWriteRowSelect<AnimationCurveRow>
{
    typedef EngineValueJsonWrite<AnimationCurveRow> Type;
};
template <>
struct JsonWriteRowSelect<GradientRow>
{
    typedef EngineValueJsonWrite<GradientRow> Type;
};
template <>
struct JsonWriteRowSelect<RectOffsetRow>
{
    typedef EngineValueJsonWrite<RectOffsetRow> Type;
};
template <>
struct JsonWriteRowSelect<GUIStyleRow>
{
    typedef EngineValueJsonWrite<GUIStyleRow> Type;
};

// Gives FillRowFunctions a template with Row as its one parameter; the static functions are
// inherited from the chosen handler. FixedBuffer exists only for in-place rows.
template <class Row>
struct JsonWriteRow : JsonWriteRowSelect<Row>::Type
{
};

// Runs a sub-range as the body of a JSON object: the writer calls Transfer inside the named member.
struct SubRangeObject
{
    static const char* GetTypeString() { return "Generic Mono"; }
    CommandCursor cursor;
    CommandContext* context;
    // The result of making the nested context. When false, the object is still passed to the
    // writer but its body runs no commands.
    bool valid;

    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
        if (!valid)
            return;
        // Runs a copy, so the stored cursor stays at the start of the range whatever the run does
        // to it. The transfer is taken from the nested context, not from the argument, so that
        // context must be filled first.
        CommandCursor run = cursor;
        RunSubCommands(run, context->transfer, *context);
    }
};

// Callback commands not marked beforeSerialize are passed over while writing, and the skip flag on
// the writer suppresses the others as well.
void WriteCallback(const CommandFieldInfo& info, CommandContext& context)
{
    if (info.beforeSerialize && (WriterOf(context).GetFlags() & kSkipSerializationCallbacks) == 0)
        InvokeCallbackCommand(info, context);
}

void WriteArrayField(const CommandFieldInfo& info, CommandContext& context)
{
    RunArrayFieldCommand(info, context, kArrayFieldWriteOnly);
}

void WriteNestedClass(const CommandFieldInfo& info, CommandContext& context)
{
    // The sub-commands are taken before it is known whether the nested context is valid, so they
    // are claimed from the list in either case.
    CommandCursor sub = TakeSubCommands(info, context);
    // The object keeps this context's address, so it has to live until the writer's Transfer
    // returns.
    CommandContext nested;
    SubRangeObject object = {sub, &nested, MakeNestedContext(info, context, nested)};
    WriterOf(context).Transfer(object, info.fieldName, info.metaFlags);
}

// An array member; each element an object named "data" holding the element's fields.
void WriteNestedClassArray(const CommandFieldInfo& info, CommandContext& context)
{
    CommandCursor elements = TakeSubCommands(info, context);
    const int32_t count = HandleLength(context.array);
    // Sized in full before the loop: each SubRangeObject points into this array, and growing it
    // later could move the contexts and leave those pointers dangling.
    dynamic_array<CommandContext> contexts(static_cast<size_t>(count), kMemTempAlloc);
    dynamic_array<SubRangeObject> objects(static_cast<size_t>(count), kMemTempAlloc);
    // Elements share one command range but have a context each, so three elements run the same
    // commands three times against three objects.
    for (int32_t i = 0; i < count; ++i)
        objects[i] = {elements, &contexts[i], MakeArrayElementContext(info, context, i, contexts[i])};
    WriterOf(context).TransferArray(objects, info.fieldName, info.metaFlags);
}
} // namespace

void FillJsonWriteCommandTable(TransferCommandTable& table)
{
    // Value-initialized first, so an entry that is not assigned below is not left indeterminate.
    TransferCommandTableFunctions functions = {};
    FillRowFunctions<JsonWriteRow>(functions);
    functions.callbackMethodCommand = &WriteCallback;
    functions.arrayFieldCommand = &WriteArrayField;
    functions.nestedClassCommand = &WriteNestedClass;
    functions.nestedClassArrayCommand = &WriteNestedClassArray;
    FillTransferCommandTable(table, functions);
}
