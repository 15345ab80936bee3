/*
 * Reads script fields from a binary stream into managed objects. The row types describe how one
 * value is streamed, ReadRowSelect maps a row to a command family, and the Fill functions at the
 * end put the commands into a table for each byte order. Array commands share one path: ReadCount
 * checks the stored count, SizeArray readies context.array, and the elements are read into it,
 * after which RunArrayFieldCommand stores the array in the field. Since the stream has no field
 * marks, the commands must consume the data in exactly the order it was written.
 */
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"

#include <algorithm>

// The streamed readers' commands, in the native and the other byte order. Counts from the data are
// bounded by the bytes left before anything is sized by them; a count that does not fit fails the reader,
// which then reads zeros, and no array is made.

namespace
{
// Helpers shared by the command families; kSwap fixes the reader type, and with it the byte order,
// at compile time.
template <bool kSwap>
struct ReadCommands
{
    typedef BlockReadTransfer<kSwap> Reader;

    // Valid only because these commands sit in the table whose key goes with this reader type.
    static Reader& ReaderOf(const CommandContext& context) { return *static_cast<Reader*>(context.transfer); }

    // The count of an array, or -1 when it does not fit the data.
    static int32_t ReadCount(Reader& reader, uint64_t minElementSize)
    {
        int32_t count = 0;
        reader.Transfer(count, "size");
        // With 100 bytes left and at least 4 per element, a count of 25 passes and 26 gives -1. A
        // stored 0 is valid and leads to an empty array, so callers test for less than 0.
        if (!reader.CheckStoredCount(count, minElementSize))
            return -1;
        return count;
    }

    // The handle keeps its array when the length matches; otherwise a new array of that length.
    static bool SizeArray(ManagedArrayHandle& handle, ScriptingClassPtr elementClass, int32_t count)
    {
        // For a list the length is its size, not its capacity: reading 5 items into a list of 3
        // makes a new array of 5 even if the old one had room for 8.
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
    static void ReadElements(typename Row::Value* out, int32_t count, Reader& reader)
    {
        // Rows that form a run are read as one block of bytes, which works only in native order;
        // with swapping, the values go one by one so that each gets its bytes reordered.
        if constexpr (!kSwap && Row::kIsRun)
        {
            if (count != 0)
                reader.ReadDirect(out, sizeof(typename Row::Value) * static_cast<uint64_t>(count));
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
                Row::TransferValue(out[i], reader);
        }
    }

    static uint32_t Options(const CommandContext& context) { return ReaderOf(context).GetFlags(); }
};

// Commands for rows whose value lies directly in the field or element, so the stream is read
// straight into managed memory.
template <bool kSwap, class Row>
struct InPlaceReadCommands : ReadCommands<kSwap>
{
    typedef ReadCommands<kSwap> Base;
    typedef typename Row::Value Value;

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        typename Base::Reader& reader = Base::ReaderOf(context);
        Row::TransferValue(FieldAt<Value>(info, context), reader);
        // Only some rows are padded after a single value, while the array commands below align
        // after their last element.
        if constexpr (Row::kAlignSingle)
            reader.Align();
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        typename Base::Reader& reader = Base::ReaderOf(context);
        const int32_t count = Base::ReadCount(reader, Row::kMinStreamedSize);
        if (count < 0 || !Base::SizeArray(context.array, info.valueClass, count))
            return;
        // A class of another layout than the row's never receives the bytes.
        if (ManagedElementSize(info.valueClass) == static_cast<int32_t>(sizeof(Value)))
        {
            Base::template ReadElements<Row>(
                static_cast<Value*>(ScriptingArrayElementAddress(context.array.array, 0, sizeof(Value))), count,
                reader);
        }
        reader.Align();
    }

    // Reads into a buffer of fixed size inside the object, which cannot grow: the surplus is read
    // and dropped, and with fewer stored elements the rest of the buffer keeps its values.
    static void FixedBuffer(const CommandFieldInfo& info, CommandContext& context)
    {
        typename Base::Reader& reader = Base::ReaderOf(context);
        const int32_t count = Base::ReadCount(reader, Row::kMinStreamedSize);
        if (count < 0)
            return;
        // The buffer's size in bytes divided by the size of a value. A 16 byte buffer of 4 byte
        // values holds 4; of 6 stored elements 4 are kept and 2 skipped.
        const int32_t capacity =
            std::max(0, ScriptingClassGetArrayElementSize(info.fieldClass)) / static_cast<int32_t>(sizeof(Value));
        const int32_t kept = std::min(count, capacity);
        Base::template ReadElements<Row>(&FieldAt<Value>(info, context), kept, reader);
        // The stream passes every stored element.
        for (int32_t i = kept; i < count; ++i)
        {
            Value skipped;
            Base::template ReadElements<Row>(&skipped, 1, reader);
        }
        reader.Align();
    }
};

template <bool kSwap>
struct StringReadCommands : ReadCommands<kSwap>
{
    typedef ReadCommands<kSwap> Base;

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        core::string text(kMemTempAlloc);
        Base::ReaderOf(context).Transfer(text, "data");
        // The field gets a new string object; the one it held before is not changed.
        FieldAt<ScriptingStringPtr>(info, context) = ScriptingStringNew(text.c_str());
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        typename Base::Reader& reader = Base::ReaderOf(context);
        const int32_t count = Base::ReadCount(reader, StringRow::kMinStreamedSize);
        if (count < 0 || !Base::SizeArray(context.array, info.valueClass, count))
            return;
        // One buffer serves all elements, since each managed string is made from it before the
        // next read.
        core::string text(kMemTempAlloc);
        for (int32_t i = 0; i < count; ++i)
        {
            reader.Transfer(text, "data");
            ScriptingArraySetElement(context.array.array, i,
                                     reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text.c_str())));
        }
        reader.Align();
    }
};

// Commands for engine values that a managed object wraps. The value is read into a local first and
// then copied into the wrapped one, so an object already in the slot stays the same object and
// others that refer to it see the new value.
template <bool kSwap, class Row>
struct EngineValueReadCommands : ReadCommands<kSwap>
{
    typedef ReadCommands<kSwap> Base;
    typedef typename Row::Value Value;

    // The managed object receives the value; a null slot gets a new default instance first.
    static void Store(ScriptingObjectPtr& slot, ScriptingClassPtr klass, const Value& value)
    {
        if (slot == nullptr)
        {
            slot = ScriptingObjectNew(klass);
            if (slot == nullptr)
                return;
            Scripting::RunDefaultConstructorAndLogException(slot);
        }
        // When the object wraps no value, the one read is dropped; the stream has already moved
        // past it.
        if (Value* target = GetWrappedEngineValue<Value>(slot))
            *target = value;
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        Value value;
        // Read before the slot is touched, so the reader's position does not depend on whether an
        // object can be made.
        Row::TransferValue(value, Base::ReaderOf(context));
        ScriptingObjectPtr& slot = FieldAt<ScriptingObjectPtr>(info, context);
        Store(slot, info.fieldClass, value);
        if constexpr (Row::kCallsAfterDeserialize)
            CallGUIStyleAfterDeserialize(slot);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        typename Base::Reader& reader = Base::ReaderOf(context);
        const int32_t count = Base::ReadCount(reader, Row::kMinStreamedSize);
        if (count < 0 || !Base::SizeArray(context.array, info.valueClass, count))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            Value value;
            Row::TransferValue(value, reader);
            // The elements are references to managed objects, hence the pointer size; the slot is
            // taken by reference so that Store can fill a null one.
            ScriptingObjectPtr& slot = *static_cast<ScriptingObjectPtr*>(
                ScriptingArrayElementAddress(context.array.array, i, sizeof(ScriptingObjectPtr)));
            Store(slot, info.valueClass, value);
        }
        reader.Align();
        // Called after the loop, when all elements hold their values.
        if constexpr (Row::kCallsAfterDeserialize)
            CallGUIStyleAfterDeserializeOnElements(context.array.array, count);
    }
};

// Commands for references to engine objects: the stream gives an instance ID, and
// ReferenceFromInstanceID finds the object and checks its class.
template <bool kSwap>
struct ReferenceReadCommands : ReadCommands<kSwap>
{
    typedef ReadCommands<kSwap> Base;

    static int32_t ReadInstanceID(typename Base::Reader& reader)
    {
        PPtr<Object> reference;
        reader.Transfer(reference, "data");
        return reference.GetInstanceID();
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        const int32_t instanceID = ReadInstanceID(Base::ReaderOf(context));
        // A missing or unfit object writes null here, so whatever the field referred to before is
        // gone either way.
        FieldAt<ScriptingObjectPtr>(info, context) =
            ReferenceFromInstanceID(info, instanceID, Base::Options(context));
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        typename Base::Reader& reader = Base::ReaderOf(context);
        const int32_t count = Base::ReadCount(reader, ReferenceRow::kMinStreamedSize);
        if (count < 0 || !Base::SizeArray(context.array, info.valueClass, count))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t instanceID = ReadInstanceID(reader);
            // The flags travel along because they decide whether a target not yet loaded is
            // produced now and whether a mismatch is logged.
            ScriptingArraySetElement(context.array.array, i,
                                     ReferenceFromInstanceID(info, instanceID, Base::Options(context)));
        }
        reader.Align();
    }
};

// Picks the command family of a row.
template <bool kSwap, class Row>
struct ReadRowSelect
{
    typedef InPlaceReadCommands<kSwap, Row> Type;
};
// Rows whose slot holds a reference to a managed object need a specialization like the ones from
// here on. Without one a row falls to InPlaceReadCommands, which would write the streamed value
// over the reference.
template <bool kSwap>
struct ReadRowSelect<kSwap, StringRow>
{
    typedef StringReadCommands<kSwap> Type;
};
template <bool kSwap>
struct ReadRowSelect<kSwap, ReferenceRow>
{
    typedef ReferenceReadCommands<kSwap> Type;
};
template <bool kSwap>
struct ReadRowSelect<kSwap, AnimationCurveRow>
{
    typedef EngineValueReadCommands<kSwap, AnimationCurveRow> Type;
};
template <bool kSwap>
struct ReadRowSelect<kSwap, GradientRow>
{
    typedef EngineValueReadCommands<kSwap, GradientRow> Type;
};
template <bool kSwap>
struct ReadRowSelect<kSwap, RectOffsetRow>
{
    typedef EngineValueReadCommands<kSwap, RectOffsetRow> Type;
};
template <bool kSwap>
struct ReadRowSelect<kSwap, GUIStyleRow>
{
    typedef EngineValueReadCommands<kSwap, GUIStyleRow> Type;
};

// FillRowFunctions takes a template with the row as its only parameter, so this and SwappedReadRow
// bind the byte order beforehand.
template <class Row>
struct NativeReadRow : ReadRowSelect<false, Row>::Type
{
};
template <class Row>
struct SwappedReadRow : ReadRowSelect<true, Row>::Type
{
};

// The commands that do not depend on a row: callbacks, array fields and nested classes.
template <bool kSwap>
struct ReadSpecialCommands : ReadCommands<kSwap>
{
    typedef ReadCommands<kSwap> Base;

    static void Callback(const CommandFieldInfo& info, CommandContext& context)
    {
        // Reading runs only the callbacks marked for after deserialization, and none when the
        // transfer's flags turn callbacks off.
        if (info.afterDeserialize && (Base::Options(context) & kSkipSerializationCallbacks) == 0)
            InvokeCallbackCommand(info, context);
    }

    static void ArrayField(const CommandFieldInfo& info, CommandContext& context)
    {
        // Store back, because the inner function may have put a new array into the context, which
        // the field must then receive.
        RunArrayFieldCommand(info, context, kArrayFieldStoreBack);
    }

    static void NestedClass(const CommandFieldInfo& info, CommandContext& context)
    {
        RunNestedClassCommand(info, context);
    }

    // Reads a count and then runs the same commands once for each element, each time on a context
    // made for that element.
    static void NestedClassArray(const CommandFieldInfo& info, CommandContext& context)
    {
        // Taken before the count is read, so the outer loop passes the element commands even when
        // the count is refused or is 0.
        CommandCursor elements = TakeSubCommands(info, context);
        // An element may stream no bytes at all: the bound is one byte each.
        const int32_t count = Base::ReadCount(Base::ReaderOf(context), 1);
        if (count < 0 || !Base::SizeArray(context.array, info.valueClass, count))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            CommandContext element;
            if (!MakeArrayElementContext(info, context, i, element))
                continue;
            // A fresh copy each time: RunSubCommands leaves its cursor at the end, so without the
            // copy only the first element would be read.
            CommandCursor cursor = elements;
            RunSubCommands(cursor, context.transfer, element);
        }
    }
};

// Builds the table of one byte order; RowCommands must be bound to the same kSwap, or row and
// special commands would cast the transfer to different reader types.
template <bool kSwap, template <class> class RowCommands>
void FillReadTable(TransferCommandTable& table)
{
    // Starts with all entries null, then the row functions and the four special commands are
    // filled in before the table is made from them.
    TransferCommandTableFunctions functions = {};
    FillRowFunctions<RowCommands>(functions);
    functions.callbackMethodCommand = &ReadSpecialCommands<kSwap>::Callback;
    functions.arrayFieldCommand = &ReadSpecialCommands<kSwap>::ArrayField;
    functions.nestedClassCommand = &ReadSpecialCommands<kSwap>::NestedClass;
    functions.nestedClassArrayCommand = &ReadSpecialCommands<kSwap>::NestedClassArray;
    FillTransferCommandTable(table, functions);
}
} // namespace

void FillBlockReadCommandTable(TransferCommandTable& table)
{
    FillReadTable<false, NativeReadRow>(table);
}

// Differs from the native table only in the reader type, and so must be used with
// BlockReadTransfer<true>.
void FillBlockReadSwappedCommandTable(TransferCommandTable& table)
{
    FillReadTable<true, SwappedReadRow>(table);
}
