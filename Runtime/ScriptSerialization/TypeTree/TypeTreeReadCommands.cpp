#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"
#include "Runtime/ScriptSerialization/TypeTree/ScriptTypeTreeNames.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <algorithm>
#include <cstring>

// Reading script fields through the type tree stored with the data: each field is found by name, read
// when present, converted when its stored type differs, and left alone when it is missing. Element counts
// are bounded by the reader against the stored bytes before anything is sized by them.

namespace
{
TypeTreeReadTransfer& ReaderOf(const CommandContext& context)
{
    return *static_cast<TypeTreeReadTransfer*>(context.transfer);
}

// The name the stored data has the field under: its own, else the first former name the data holds.
const char* StoredName(const TypeTreeReadTransfer& reader, const CommandFieldInfo& info)
{
    if (info.renamedIn == nullptr || reader.HasStoredField(info.fieldName))
        return info.fieldName;
    const FieldNameConversionTable& renames = GetGlobalFieldNameConversions();
    size_t cursor = 0;
    while (const char* former = renames.NextOldName(info.renamedIn, info.fieldName, &cursor))
        if (reader.HasStoredField(former))
            return former;
    return info.fieldName;
}

// Looks the field up; found, read supplies the value; stored as another type, the registered conversion
// does. Answers the lookup's result.
template <typename Read>
int LookUp(TypeTreeReadTransfer& reader, const char* name, const char* typeName, bool anyType,
           void* destination, Read read)
{
    ConversionFunction conversion = nullptr;
    const int result = reader.BeginTransfer(name, typeName, &conversion, anyType);
    if (result == 0)
        return 0;
    if (result < 0)
    {
        if (conversion != nullptr)
            conversion(destination, reader);
    }
    else
        read();
    reader.EndTransfer();
    return result;
}

// A value read member by member under any stored type of its name.
template <typename Value>
void ReadValueAnyType(TypeTreeReadTransfer& reader, const char* name, const char* typeName, Value& value)
{
    LookUp(reader, name, typeName, true, &value, [&] { SerializeTraits<Value>::Transfer(value, reader); });
}

// The handle keeps its array when the length matches; otherwise a new array of that length.
bool SizeArray(ManagedArrayHandle& handle, ScriptingClassPtr elementClass, int32_t count)
{
    if (handle.array == nullptr || handle.length != count)
    {
        ScriptingArrayPtr array = NewManagedArray(elementClass, count);
        if (array == nullptr)
            return false;
        handle = {array, count};
    }
    return true;
}

// The "vector" field of an array, list or fixed buffer, its elements read one by one by element(i) once
// the managed array is sized; an absent "Array" reads as no elements.
template <typename Element>
bool ReadVectorElements(const CommandFieldInfo& info, CommandContext& context, Element element)
{
    TypeTreeReadTransfer& reader = ReaderOf(context);
    ConversionFunction conversion = nullptr;
    if (reader.BeginTransfer(StoredName(reader, info), "vector", &conversion, true) == 0)
        return false;
    int32_t count = 0;
    const bool present = reader.BeginArrayTransfer("Array", "Array", count);
    const bool sized = SizeArray(context.array, info.valueClass, present ? count : 0);
    if (sized)
    {
        for (int32_t i = 0; i < (present ? count : 0); ++i)
            element(reader, i);
    }
    if (present)
        reader.EndArrayTransfer();
    reader.EndTransfer();
    return sized;
}

template <class Row>
struct ValueReadCommands
{
    typedef typename Row::Value Value;
    static constexpr bool kBasic = SerializeTraits<Value>::kIsBasicType;

    static void ReadValue(TypeTreeReadTransfer& reader, const char* name, Value& value)
    {
        if constexpr (kBasic)
            reader.TransferWithTypeString(value, name, ScriptRowTypeName<Row>());
        else
            ReadValueAnyType(reader, name, ScriptRowTypeName<Row>(), value);
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        ReadValue(ReaderOf(context), StoredName(ReaderOf(context), info), FieldAt<Value>(info, context));
    }

    // Numbers stored with this very type lie side by side: one block read; any other stored type goes
    // element by element through the conversions.
    static void ReadNumbers(TypeTreeReadTransfer& reader, Value* out, size_t count)
    {
        const char* typeName = ScriptRowTypeName<Row>();
        ConversionFunction conversion = nullptr;
        const int first = reader.BeginTransfer("data", typeName, &conversion, false);
        if (first == 2)
        {
            const uint64_t start = reader.CurrentPosition();
            const uint64_t stride = static_cast<uint32_t>(reader.CurrentNode().GetNode().m_ByteSize);
            reader.EndTransfer();
            if (stride == sizeof(Value))
                reader.GetCacheReader().ReadAt(out, sizeof(Value) * count, start);
            else
            {
                for (size_t i = 0; i < count; ++i)
                    reader.GetCacheReader().ReadAt(&out[i], sizeof(Value), start + i * stride);
            }
            if (reader.ConvertEndianess())
            {
                for (size_t i = 0; i < count; ++i)
                    SwapEndianBytes(out[i]);
            }
            return;
        }
        if (first < 0 && conversion != nullptr)
            conversion(&out[0], reader);
        else if (first > 0)
            reader.ReadStoredValue(out[0]);
        if (first != 0)
            reader.EndTransfer();
        for (size_t i = 1; i < count; ++i)
            reader.TransferWithTypeString(out[i], "data", typeName);
    }

    // The stored elements: count elements into out, which fill reserves; false when the field is absent.
    // An absent "Array" reads as no elements.
    template <typename Fill>
    static bool ReadElements(TypeTreeReadTransfer& reader, const char* name, Fill fill)
    {
        ConversionFunction conversion = nullptr;
        if (reader.BeginTransfer(name, "vector", &conversion, true) == 0)
            return false;
        int32_t count = 0;
        const bool present = reader.BeginArrayTransfer("Array", "Array", count);
        if (!present)
            count = 0;
        Value* out = fill(count);
        if (out != nullptr && count != 0)
        {
            if constexpr (kBasic)
                ReadNumbers(reader, out, static_cast<size_t>(count));
            else
            {
                for (int32_t i = 0; i < count; ++i)
                {
                    out[i] = Value{};
                    ReadValueAnyType(reader, "data", ScriptRowTypeName<Row>(), out[i]);
                }
            }
        }
        if (present)
            reader.EndArrayTransfer();
        reader.EndTransfer();
        return true;
    }

    // Straight into the managed array, reused when it has the stored length.
    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        ReadElements(ReaderOf(context), StoredName(ReaderOf(context), info),
                     [&](int32_t count) -> Value*
                     {
                         if (!SizeArray(context.array, info.valueClass, count) || count == 0)
                             return nullptr;
                         // A class of another layout than the row's never receives the bytes.
                         if (ManagedElementSize(info.valueClass) != static_cast<int32_t>(sizeof(Value)))
                             return nullptr;
                         return static_cast<Value*>(
                             ScriptingArrayElementAddress(context.array.array, 0, sizeof(Value)));
                     });
    }

    // Stored elements past the buffer's capacity are dropped; slots past the stored ones keep theirs.
    static void FixedBuffer(const CommandFieldInfo& info, CommandContext& context)
    {
        dynamic_array<Value> local(kMemTempAlloc);
        ReadElements(
            ReaderOf(context), StoredName(ReaderOf(context), info),
            [&](int32_t count) -> Value*
            {
                if (!serialize_detail::ResizeForRead(local, static_cast<size_t>(count), kMemTempAlloc))
                    return nullptr;
                return local.data();
            });
        const size_t capacity =
            static_cast<size_t>(std::max(0, ScriptingClassGetArrayElementSize(info.fieldClass))) /
            sizeof(Value);
        const size_t kept = std::min(local.size(), capacity);
        if (kept != 0)
            std::memcpy(&FieldAt<Value>(info, context), local.data(), kept * sizeof(Value));
    }
};

struct StringReadCommands
{
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        TypeTreeReadTransfer& reader = ReaderOf(context);
        core::string text(kMemTempAlloc);
        reader.TransferWithTypeString(text, StoredName(reader, info), "string");
        // Also when the stored field had another type: the field then holds the empty string.
        if (reader.DidReadLastField())
            FieldAt<ScriptingStringPtr>(info, context) = ScriptingStringNew(text.c_str());
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        core::string text(kMemTempAlloc);
        ReadVectorElements(info, context,
                           [&](TypeTreeReadTransfer& reader, int32_t i)
                           {
                               text.clear();
                               reader.TransferWithTypeString(text, "data", "string");
                               ScriptingArraySetElement(
                                   context.array.array, i,
                                   reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text.c_str())));
                           });
    }
};

template <class Row>
struct EngineValueReadCommands
{
    typedef typename Row::Value Value;

    static void Store(ScriptingObjectPtr& slot, ScriptingClassPtr klass, const Value& value)
    {
        if (slot == nullptr)
        {
            slot = ScriptingObjectNew(klass);
            if (slot == nullptr)
                return;
            Scripting::RunDefaultConstructorAndLogException(slot);
        }
        if (Value* target = GetWrappedEngineValue<Value>(slot))
            *target = value;
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        TypeTreeReadTransfer& reader = ReaderOf(context);
        Value value;
        ReadValueAnyType(reader, StoredName(reader, info), SerializeTraits<Value>::GetTypeString(), value);
        if (!reader.DidReadLastField())
            return;
        ScriptingObjectPtr& slot = FieldAt<ScriptingObjectPtr>(info, context);
        Store(slot, info.fieldClass, value);
        if constexpr (Row::kCallsAfterDeserialize)
            CallGUIStyleAfterDeserialize(slot);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        const bool read = ReadVectorElements(
            info, context,
            [&](TypeTreeReadTransfer& reader, int32_t i)
            {
                Value value;
                ReadValueAnyType(reader, "data", SerializeTraits<Value>::GetTypeString(), value);
                ScriptingObjectPtr& slot = *static_cast<ScriptingObjectPtr*>(
                    ScriptingArrayElementAddress(context.array.array, i, sizeof(ScriptingObjectPtr)));
                Store(slot, info.valueClass, value);
            });
        if constexpr (Row::kCallsAfterDeserialize)
        {
            if (read)
                CallGUIStyleAfterDeserializeOnElements(context.array.array, context.array.length);
        }
    }
};

struct ReferenceReadCommands
{
    // The instance ID of the stored reference; false when it is absent.
    static bool ReadInstanceID(TypeTreeReadTransfer& reader, const char* name, int32_t& instanceID)
    {
        PPtr<Object> reference;
        LookUp(reader, name, "PPtr<$>", true, &reference, [&] { reader.TransferObjectReference(reference); });
        instanceID = reference.GetInstanceID();
        return reader.DidReadLastField();
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        TypeTreeReadTransfer& reader = ReaderOf(context);
        int32_t instanceID = 0;
        if (ReadInstanceID(reader, StoredName(reader, info), instanceID))
            FieldAt<ScriptingObjectPtr>(info, context) =
                ReferenceFromInstanceID(info, instanceID, reader.GetFlags());
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        ReadVectorElements(info, context,
                           [&](TypeTreeReadTransfer& reader, int32_t i)
                           {
                               int32_t instanceID = 0;
                               ReadInstanceID(reader, "data", instanceID);
                               ScriptingArraySetElement(
                                   context.array.array, i,
                                   ReferenceFromInstanceID(info, instanceID, reader.GetFlags()));
                           });
    }
};

template <class Row>
struct TreeReadRowSelect
{
    typedef ValueReadCommands<Row> Type;
};
template <>
struct TreeReadRowSelect<StringRow>
{
    typedef StringReadCommands Type;
};
template <>
struct TreeReadRowSelect<ReferenceRow>
{
    typedef ReferenceReadCommands Type;
};
template <>
struct TreeReadRowSelect<AnimationCurveRow>
{
    typedef EngineValueReadCommands<AnimationCurveRow> Type;
};
template <>
struct TreeReadRowSelect<GradientRow>
{
    typedef EngineValueReadCommands<GradientRow> Type;
};
template <>
struct TreeReadRowSelect<RectOffsetRow>
{
    typedef EngineValueReadCommands<RectOffsetRow> Type;
};
template <>
struct TreeReadRowSelect<GUIStyleRow>
{
    typedef EngineValueReadCommands<GUIStyleRow> Type;
};

template <class Row>
struct TreeReadRow : TreeReadRowSelect<Row>::Type
{
};

void ReadCallback(const CommandFieldInfo& info, CommandContext& context)
{
    if (info.afterDeserialize && (ReaderOf(context).GetFlags() & kSkipSerializationCallbacks) == 0)
        InvokeCallbackCommand(info, context);
}

void ReadArrayField(const CommandFieldInfo& info, CommandContext& context)
{
    RunArrayFieldCommand(info, context, kArrayFieldStoreBack);
}

// A null class field receives its default instance even when the data lacks the field.
void ReadNestedClass(const CommandFieldInfo& info, CommandContext& context)
{
    TypeTreeReadTransfer& reader = ReaderOf(context);
    CommandCursor sub = TakeSubCommands(info, context);
    CommandContext nested;
    const bool made = MakeNestedContext(info, context, nested);
    ConversionFunction conversion = nullptr;
    if (reader.BeginTransfer(StoredName(reader, info), info.className, &conversion, true) == 0)
        return;
    if (made)
        RunSubCommands(sub, context.transfer, nested);
    reader.EndTransfer();
}

// A stored count other than the array's gives a new array of fresh elements; the same count updates the
// elements in place.
void ReadNestedClassArray(const CommandFieldInfo& info, CommandContext& context)
{
    TypeTreeReadTransfer& reader = ReaderOf(context);
    CommandCursor elements = TakeSubCommands(info, context);
    const char* elementType = info.elementClassName != nullptr ? info.elementClassName : "Generic Mono";
    ConversionFunction conversion = nullptr;
    if (reader.BeginTransfer(StoredName(reader, info), elementType, &conversion, true) == 0)
        return;
    int32_t count = 0;
    if (reader.BeginArrayTransfer("Array", "Array", count))
    {
        if (SizeArray(context.array, info.valueClass, count))
        {
            for (int32_t i = 0; i < count; ++i)
            {
                CommandContext element;
                if (!MakeArrayElementContext(info, context, i, element))
                    continue;
                if (reader.BeginTransfer("data", elementType, &conversion, true) == 0)
                    continue;
                CommandCursor cursor = elements;
                RunSubCommands(cursor, context.transfer, element);
                reader.EndTransfer();
            }
        }
        reader.EndArrayTransfer();
    }
    reader.EndTransfer();
}
} // namespace

void FillTypeTreeReadCommandTable(TransferCommandTable& table)
{
    TransferCommandTableFunctions functions = {};
    FillRowFunctions<TreeReadRow>(functions);
    functions.callbackMethodCommand = &ReadCallback;
    functions.arrayFieldCommand = &ReadArrayField;
    functions.nestedClassCommand = &ReadNestedClass;
    functions.nestedClassArrayCommand = &ReadNestedClassArray;
    FillTransferCommandTable(table, functions);
}
