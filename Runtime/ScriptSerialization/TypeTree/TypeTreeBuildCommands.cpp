/*
 * Fills the command table that turns a script's field commands into type-tree nodes.
 * BuildRowSelect binds each row to one of three families, for values in the instance, temporary
 * values and object references, while callbacks, array fields and nested classes have functions of
 * their own. The commands that add nodes cast context.transfer to the builder, so the table must
 * only run with a TypeTreeBuildTransfer. Begin and end calls have to pair up, or later fields
 * would land at the wrong level of the tree.
 */
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"
#include "Runtime/ScriptSerialization/TypeTree/ScriptTypeTreeNames.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"

// The type-tree builder's commands: the nodes of every field in the streamed writer's layout. They read
// no values; single in-place fields pass their address so the builder records where they lie.

namespace
{
TypeTreeBuildTransfer& BuilderOf(const CommandContext& context)
{
    return *static_cast<TypeTreeBuildTransfer*>(context.transfer);
}

// The field inside the instance, or a stand-in when the list runs without one.
template <typename T>
T& FieldOrStandIn(const CommandFieldInfo& info, const CommandContext& context, T& standIn)
{
    return context.base != nullptr ? FieldAt<T>(info, context) : standIn;
}

// "vector" holding "Array" with "size" and one "data" element whose nodes the element function adds.
template <typename ElementFunction>
void BuildVector(TypeTreeBuildTransfer& builder, const CommandFieldInfo& info, const char* typeName,
                 bool alignInside, ElementFunction element)
{
    // Only gives the size node a variable to describe. The element function runs once, whatever
    // the real array holds.
    int32_t size = 0;
    builder.BeginTransfer(info.fieldName, typeName, nullptr, info.metaFlags);
    builder.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
    element(builder);
    builder.EndArrayTransfer();
    // At this point the array is closed and the vector still open, which fixes the level the
    // alignment applies to.
    if (alignInside)
        builder.Align();
    builder.EndTransfer();
}

template <class Row>
struct InPlaceBuildCommands
{
    typedef typename Row::Value Value;

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        TypeTreeBuildTransfer& builder = BuilderOf(context);
        Value standIn{};
        builder.TransferWithTypeString(FieldOrStandIn(info, context, standIn), info.fieldName,
                                       ScriptRowTypeName<Row>(), info.metaFlags);
        // In the stream a one-byte value at byte 0 is followed by the next field at byte 4.
        // Without the alignment, a reader that follows the tree would look for that field at byte
        // 1.
        if constexpr (Row::kAlignSingle)
            builder.Align();
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        TypeTreeBuildTransfer& builder = BuilderOf(context);
        BuildVector(builder, info, "vector", true,
                    [](TypeTreeBuildTransfer& b)
                    {
                        Value element{};
                        // No alignment is set on the element itself, because elements are packed;
                        // padding comes only after the last one.
                        b.TransferWithTypeString(element, "data", ScriptRowTypeName<Row>());
                    });
        // Short elements leave the whole field padded.
        if constexpr (sizeof(Value) < 4)
            builder.Align();
    }

    // A fixed buffer is stored as a count and its elements, just like an array, so it gets the
    // same nodes.
    static void FixedBuffer(const CommandFieldInfo& info, CommandContext& context) { Array(info, context); }
};

template <typename Value>
void BuildValueNode(TypeTreeBuildTransfer& builder, const char* name, uint32_t metaFlags)
{
    Value value{};
    builder.TransferWithTypeString(value, name, SerializeTraits<Value>::GetTypeString(), metaFlags);
}

// Strings and wrapped engine values: their nodes from a temporary value.
template <typename Value>
struct TemporaryBuildCommands
{
    // The managed field refers to a separate object and does not hold the engine value itself, so
    // there is no such value inside the instance whose address could be passed.
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        BuildValueNode<Value>(BuilderOf(context), info.fieldName, info.metaFlags);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        BuildVector(BuilderOf(context), info, "vector", true,
                    [](TypeTreeBuildTransfer& b) { BuildValueNode<Value>(b, "data", kNoTransferFlags); });
    }
};

void BuildReferenceNode(TypeTreeBuildTransfer& builder, const char* name, const char* className,
                        uint32_t metaFlags)
{
    // Kept in a local because the builder is handed a pointer to its text; the string has to live
    // until the node is finished.
    const core::string typeName = ScriptReferenceTypeName(className);
    PPtr<Object> reference;
    builder.BeginTransfer(name, typeName.c_str(), nullptr, metaFlags);
    // Adds the reference's own nodes inside the one just opened, which carries the class name in
    // its type.
    builder.TransferObjectReference(reference);
    builder.EndTransfer();
}

struct ReferenceBuildCommands
{
    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        BuildReferenceNode(BuilderOf(context), info.fieldName, info.className, info.metaFlags);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        // The command may come without an element class name; the name is then taken from the
        // value class.
        const char* elementClass =
            info.elementClassName != nullptr ? info.elementClassName : ScriptingClassGetName(info.valueClass);
        BuildVector(BuilderOf(context), info, "vector", false,
                    [elementClass](TypeTreeBuildTransfer& b)
                    { BuildReferenceNode(b, "data", elementClass, kNoTransferFlags); });
    }
};

// Picks the command family for a row. A row with no specialization below is treated as a value
// that lies in the instance, so a row whose field refers to an object needs an entry of its own.
template <class Row>
struct BuildRowSelect
{
    typedef InPlaceBuildCommands<Row> Type;
};
template <>
struct BuildRowSelect<StringRow>
{
    typedef TemporaryBuildCommands<core::string> Type;
};
template <>
struct BuildRowSelect<ReferenceRow>
{
    typedef ReferenceBuildCommands Type;
};
template <>
struct BuildRowSelect<AnimationCurveRow>
{
    typedef TemporaryBuildCommands<AnimationCurveFloat> Type;
};
template <>
struct BuildRowSelect<GradientRow>
{
    typedef TemporaryBuildCommands<Gradient> Type;
};
template <>
struct BuildRowSelect<RectOffsetRow>
{
    typedef TemporaryBuildCommands<RectOffsetValue> Type;
};
template <>
struct BuildRowSelect<GUIStyleRow>
{
    typedef TemporaryBuildCommands<GUIStyle> Type;
};

// Gives the chosen family the shape of a template over the row alone, as FillRowFunctions is given
// it.
template <class Row>
struct BuildRow : BuildRowSelect<Row>::Type
{
};

// A callback puts no bytes in the stream, so there is no node to add and no script code is run.
// The table still has an entry, so lists that contain callbacks can be run.
void BuildCallback(const CommandFieldInfo&, CommandContext&)
{
}

// The field is read so a list field's accessor works as in every back end; nothing is stored.
void BuildArrayField(const CommandFieldInfo& info, CommandContext& context)
{
    ArrayFieldAccessor accessor(context, info);
    // The inner function works on context.array, so the previous array is saved here and put back
    // for the commands that follow.
    const ManagedArrayHandle outer = context.array;
    context.array = accessor.GetArray();
    info.innerFunction(info, context);
    context.array = outer;
}

void BuildNestedClass(const CommandFieldInfo& info, CommandContext& context)
{
    TypeTreeBuildTransfer& builder = BuilderOf(context);
    CommandCursor sub = TakeSubCommands(info, context);
    CommandContext nested;
    const bool made = MakeNestedContext(info, context, nested);
    // The node is opened and closed even when no nested context could be made. It then has no
    // children, and the fields after it keep their level.
    builder.BeginTransfer(info.fieldName, info.className, nullptr, info.metaFlags);
    if (made)
        RunSubCommands(sub, context.transfer, nested);
    builder.EndTransfer();
}

// The element's nodes once, from a context without an instance; the elements are never visited.
void BuildNestedClassArray(const CommandFieldInfo& info, CommandContext& context)
{
    CommandCursor elements = TakeSubCommands(info, context);
    CommandContext element = {true, nullptr, info.valueClass, -1, nullptr, context.transfer, {nullptr, -1}};
    // The outer node carries the element class name as its type, where the other arrays use
    // "vector", and no alignment is added.
    BuildVector(BuilderOf(context), info, info.elementClassName, false,
                [&](TypeTreeBuildTransfer& b)
                {
                    b.BeginTransfer("data", info.elementClassName, nullptr, kNoTransferFlags);
                    // This is the same builder as b, since BuilderOf only casts the pointer. The
                    // captured locals are still alive because BuildVector calls the function
                    // before it returns.
                    RunSubCommands(elements, context.transfer, element);
                    b.EndTransfer();
                });
}
} // namespace

void FillTypeTreeCommandTable(TransferCommandTable& table)
{
    // Zeroed first, so an entry that is not set below is null and not a stray pointer.
    TransferCommandTableFunctions functions = {};
    FillRowFunctions<BuildRow>(functions);
    functions.callbackMethodCommand = &BuildCallback;
    functions.arrayFieldCommand = &BuildArrayField;
    functions.nestedClassCommand = &BuildNestedClass;
    functions.nestedClassArrayCommand = &BuildNestedClassArray;
    FillTransferCommandTable(table, functions);
}
