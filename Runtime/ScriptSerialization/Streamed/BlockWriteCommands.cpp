/*
 * Supplies the functions that put each kind of script field into a BlockWriteTransfer.
 * FillBlockWriteCommandTable gathers them: WriteRowSelect picks a command family for each row
 * type, and the callback, array and nested-class commands are added beside the rows. Single
 * commands read the field through FieldAt, while Array commands take the array from context.array.
 * An array goes out as its count, then its elements, and a null one looks the same as an empty
 * one.
 */
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <algorithm>

// The streamed writer's commands: the layout the streamed readers take back. Values are written in
// place from managed memory; null strings, wrapped values and references are written as their defaults
// and the fields stay null.

namespace
{
// The cast is unchecked, so these commands may only run with a context whose transfer is a
// BlockWriteTransfer.
BlockWriteTransfer& WriterOf(const CommandContext& context)
{
    return *static_cast<BlockWriteTransfer*>(context.transfer);
}

void WriteCount(BlockWriteTransfer& writer, int32_t count)
{
    writer.Transfer(count, "size");
}

template <class Row>
void WriteElements(typename Row::Value* values, int32_t count, BlockWriteTransfer& writer)
{
    // Run rows go out as raw memory: three int32_t values are one write of 12 bytes. The matrix
    // and property name rows differ in the stream from their memory layout, so they go value by
    // value.
    if constexpr (Row::kIsRun)
    {
        if (count != 0)
            writer.GetCacheWriter().Write(values, sizeof(typename Row::Value) * static_cast<uint64_t>(count));
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
            Row::TransferValue(values[i], writer);
    }
}

template <class Row>
struct InPlaceWriteCommands
{
    typedef typename Row::Value Value;

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        BlockWriteTransfer& writer = WriterOf(context);
        Row::TransferValue(FieldAt<Value>(info, context), writer);
        if constexpr (Row::kAlignSingle)
            writer.Align();
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        BlockWriteTransfer& writer = WriterOf(context);
        const ManagedArrayHandle& handle = context.array;
        // A class of another layout than the row's is written as empty.
        const bool fits = ManagedElementSize(info.valueClass) == static_cast<int32_t>(sizeof(Value));
        // A null array, a negative length or a layout mismatch ends as count 0, which still leaves
        // a complete, readable array in the stream.
        const int32_t count = fits && handle.array != nullptr ? std::max(0, handle.length) : 0;
        WriteCount(writer, count);
        // The address of element 0 is asked for only when there is one; with count 0 the array may
        // be null.
        if (count != 0)
            WriteElements<Row>(static_cast<Value*>(ScriptingArrayElementAddress(handle.array, 0, sizeof(Value))),
                               count, writer);
        // One pad closes the whole array: five uint8_t values take five bytes after the count, and
        // only then is the stream aligned.
        writer.Align();
    }

    // The elements lie inline at the field, so there is no array object to ask for a length. The
    // count comes from the size of the buffer's class: 16 bytes of int32_t give 4 elements.
    static void FixedBuffer(const CommandFieldInfo& info, CommandContext& context)
    {
        BlockWriteTransfer& writer = WriterOf(context);
        const int32_t count =
            std::max(0, ScriptingClassGetArrayElementSize(info.fieldClass)) / static_cast<int32_t>(sizeof(Value));
        WriteCount(writer, count);
        WriteElements<Row>(&FieldAt<Value>(info, context), count, writer);
        writer.Align();
    }
};

struct StringWriteCommands
{
    static void Write(ScriptingStringPtr string, BlockWriteTransfer& writer)
    {
        core::string text = ScriptingStringToCpp(string);
        writer.Transfer(text, "data");
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        Write(FieldAt<ScriptingStringPtr>(info, context), WriterOf(context));
    }

    // Elements are fetched one by one as object pointers, so no layout check is needed. A null
    // element is still written, which keeps the elements in step with the count.
    static void Array(const CommandFieldInfo&, CommandContext& context)
    {
        BlockWriteTransfer& writer = WriterOf(context);
        const ManagedArrayHandle& handle = context.array;
        const int32_t count = handle.array != nullptr ? std::max(0, handle.length) : 0;
        WriteCount(writer, count);
        for (int32_t i = 0; i < count; ++i)
            Write(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObjectElement(handle.array, i)), writer);
        writer.Align();
    }
};

// For fields whose managed object only points at the engine value. The class to construct for a
// null differs: info.fieldClass for a single field, info.valueClass for an array element.
template <class Row>
struct EngineValueWriteCommands
{
    typedef typename Row::Value Value;

    // A null object writes the value a new instance of its class starts with.
    static void Write(ScriptingObjectPtr object, ScriptingClassPtr klass, BlockWriteTransfer& writer)
    {
        if (object == nullptr)
            object = NewDefaultConstructedObject(klass);
        const Value* wrapped = GetWrappedEngineValue<Value>(object);
        // Falls back to a default Value when the object wraps nothing, so the stream still gets a
        // value here. TransferValue takes a non-const reference, hence the copy of the const
        // source.
        Value copy = wrapped != nullptr ? *wrapped : Value();
        Row::TransferValue(copy, writer);
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        Write(FieldAt<ScriptingObjectPtr>(info, context), info.fieldClass, WriterOf(context));
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        BlockWriteTransfer& writer = WriterOf(context);
        const ManagedArrayHandle& handle = context.array;
        const int32_t count = handle.array != nullptr ? std::max(0, handle.length) : 0;
        WriteCount(writer, count);
        for (int32_t i = 0; i < count; ++i)
            Write(ScriptingArrayGetObjectElement(handle.array, i), info.valueClass, writer);
        writer.Align();
    }
};

struct ReferenceWriteCommands
{
    // Only the object's identity is written, by way of its instance ID; the fields of the
    // referenced object are not visited.
    static void Write(ScriptingObjectPtr object, BlockWriteTransfer& writer)
    {
        PPtr<Object> reference(Scripting::GetInstanceIDFromScriptingWrapper(object));
        writer.Transfer(reference, "data");
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        Write(FieldAt<ScriptingObjectPtr>(info, context), WriterOf(context));
    }

    static void Array(const CommandFieldInfo&, CommandContext& context)
    {
        BlockWriteTransfer& writer = WriterOf(context);
        const ManagedArrayHandle& handle = context.array;
        const int32_t count = handle.array != nullptr ? std::max(0, handle.length) : 0;
        WriteCount(writer, count);
        for (int32_t i = 0; i < count; ++i)
            Write(ScriptingArrayGetObjectElement(handle.array, i), writer);
        writer.Align();
    }
};

// The default suits values stored in place. A row that is not in place needs a specialization,
// since InPlaceWriteCommands uses members such as kAlignSingle that those rows lack.
template <class Row>
struct WriteRowSelect
{
    typedef InPlaceWriteCommands<Row> Type;
};
template <>
struct WriteRowSelect<StringRow>
{
    typedef StringWriteCommands Type;
};
template <>
struct WriteRowSelect<ReferenceRow>
{
    typedef ReferenceWriteCommands Type;
};
template <>
struct WriteRowSelect<AnimationCurveRow>
{
    typedef EngineValueWriteCommands<AnimationCurveRow> Type;
};
template <>
struct WriteRowSelect<GradientRow>
{
    typedef EngineValueWriteCommands<GradientRow> Type;
};
template <>
struct WriteRowSelect<RectOffsetRow>
{
    typedef EngineValueWriteCommands<RectOffsetRow> Type;
};
// GUIStyleRow is a type of its own derived from EngineValueRow<GUIStyle>, and specializations
// match exact types, so it has to be named here itself.
template <>
struct WriteRowSelect<GUIStyleRow>
{
    typedef EngineValueWriteCommands<GUIStyleRow> Type;
};

// FillRowFunctions expects a class template with one parameter; inheriting passes on the static
// functions of the selected family.
template <class Row>
struct WriteRow : WriteRowSelect<Row>::Type
{
};

void WriteCallback(const CommandFieldInfo& info, CommandContext& context)
{
    // Callbacks for before and after share this function, so a list may hold both; when writing,
    // only the first kind runs, and the transfer's flag can turn that off too.
    if (info.beforeSerialize && (WriterOf(context).GetFlags() & kSkipSerializationCallbacks) == 0)
        InvokeCallbackCommand(info, context);
}

void WriteArrayField(const CommandFieldInfo& info, CommandContext& context)
{
    RunArrayFieldCommand(info, context, kArrayFieldWriteOnly);
}

void WriteNestedClass(const CommandFieldInfo& info, CommandContext& context)
{
    RunNestedClassCommand(info, context);
}

// The count, then each element's fields; no pad after the last element.
void WriteNestedClassArray(const CommandFieldInfo& info, CommandContext& context)
{
    // Taken even for a null or empty array, because the sub-commands follow this command in the
    // same list and belong to the elements, not to the enclosing object.
    CommandCursor elements = TakeSubCommands(info, context);
    const ManagedArrayHandle handle = context.array;
    const int32_t count = handle.array != nullptr ? std::max(0, handle.length) : 0;
    WriteCount(WriterOf(context), count);
    for (int32_t i = 0; i < count; ++i)
    {
        CommandContext element;
        if (!MakeArrayElementContext(info, context, i, element))
            continue;
        // Each element starts from a fresh copy of the cursor, so two elements with four
        // sub-commands run the same four twice.
        CommandCursor cursor = elements;
        RunSubCommands(cursor, context.transfer, element);
    }
}
} // namespace

void FillBlockWriteCommandTable(TransferCommandTable& table)
{
    // Must be complete before the last call, which builds the table's entries from it.
    TransferCommandTableFunctions functions = {};
    FillRowFunctions<WriteRow>(functions);
    functions.callbackMethodCommand = &WriteCallback;
    functions.arrayFieldCommand = &WriteArrayField;
    functions.nestedClassCommand = &WriteNestedClass;
    functions.nestedClassArrayCommand = &WriteNestedClassArray;
    FillTransferCommandTable(table, functions);
}
