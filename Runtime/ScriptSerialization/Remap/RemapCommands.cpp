/*
 * Walks the fields of a script and passes the object references it finds through the remapper's
 * functor. The table filled at the end routes each kind of command to a function here; these
 * recover the remapper from the context, push the field's flags, map the IDs and store the
 * outcome. Array commands work on the handle in the context, which the array field command
 * prepares, and nested classes run their own sub-range of commands on a context of their own.
 */
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

// The reference remapper's commands: every reference held in a script's fields goes through the
// remapping function and is stored back, changed or not, so a reference to a destroyed object becomes
// null even when nothing is written back.

namespace
{
// The context holds an untyped pointer, so these commands may run only in a list started with a
// ReferenceRemapTransfer.
ReferenceRemapTransfer& RemapperOf(const CommandContext& context)
{
    return *static_cast<ReferenceRemapTransfer*>(context.transfer);
}

// Pushes a command's own meta flags for the length of its work.
class ScopedMetaFlags
{
public:
    // Zero flags push nothing, which leaves the enclosing field's flags current. The push is
    // remembered so that the destructor pops exactly what was pushed, on early returns too.
    ScopedMetaFlags(ReferenceRemapTransfer& remapper, uint32_t metaFlags)
        : m_Remapper(remapper), m_Pushed(metaFlags != 0)
    {
        if (m_Pushed)
            m_Remapper.PushMetaFlag(metaFlags);
    }
    ~ScopedMetaFlags()
    {
        if (m_Pushed)
            m_Remapper.PopMetaFlag();
    }

private:
    ReferenceRemapTransfer& m_Remapper;
    bool m_Pushed;
};

// The functor is called even without write-back, so it still sees the ID, but its answer is then
// dropped: if 7 maps to 12, the caller gets 12 with write-back and 7 without.
int32_t Remap(ReferenceRemapTransfer& remapper, int32_t instanceID)
{
    const int32_t result =
        remapper.GetFunctor()->GenerateInstanceID(instanceID, remapper.GetCurrentMetaFlags());
    return remapper.GetWriteBack() ? result : instanceID;
}

// Rows without references: their values stay as they are.
template <class Row>
struct UnchangedRow
{
    static void Single(const CommandFieldInfo&, CommandContext&) {}
    static void Array(const CommandFieldInfo&, CommandContext&) {}
    static void FixedBuffer(const CommandFieldInfo&, CommandContext&) {}
};

// Styles hold nine references: the backgrounds of the eight states, then the font. The style is copied
// out of its managed object, visited and copied back; a null field or element receives a new style.
template <>
struct UnchangedRow<GUIStyleRow>
{
    static void Visit(ReferenceRemapTransfer& remapper, GUIStyle& style)
    {
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            // A reference into the style, so the assignment below changes the style itself.
            int32_t& background = style.GetState(i).m_Background;
            background = Remap(remapper, background);
        }
        style.m_Font = Remap(remapper, style.m_Font);
    }

    // Yields a default style when the object wraps none, so the caller always has something to
    // visit.
    static GUIStyle CopyOut(ScriptingObjectPtr object)
    {
        const GUIStyle* wrapped = GetWrappedEngineValue<GUIStyle>(object);
        return wrapped != nullptr ? *wrapped : GUIStyle();
    }

    // The slot is taken by reference so that an object made for a null slot lands in the field or
    // array.
    static void CopyBack(ScriptingObjectPtr& slot, ScriptingClassPtr klass, const GUIStyle& style)
    {
        if (slot == nullptr)
            slot = NewDefaultConstructedObject(klass);
        // Creation can fail and leave the slot null; the style is then dropped.
        if (GUIStyle* wrapped = GetWrappedEngineValue<GUIStyle>(slot))
            *wrapped = style;
    }

    static void Single(const CommandFieldInfo& info, CommandContext& context)
    {
        ReferenceRemapTransfer& remapper = RemapperOf(context);
        ScopedMetaFlags flags(remapper, info.metaFlags);
        ScriptingObjectPtr& slot = FieldAt<ScriptingObjectPtr>(info, context);
        // Done before the copy, so that what is visited and stored are the values set by the
        // default constructor.
        if (slot == nullptr)
            slot = NewDefaultConstructedObject(info.fieldClass);
        GUIStyle style = CopyOut(slot);
        Visit(remapper, style);
        CopyBack(slot, info.fieldClass, style);
    }

    static void Array(const CommandFieldInfo& info, CommandContext& context)
    {
        ReferenceRemapTransfer& remapper = RemapperOf(context);
        ScopedMetaFlags flags(remapper, info.metaFlags);
        const ManagedArrayHandle& handle = context.array;
        const int32_t count = handle.array != nullptr ? handle.length : 0;
        if (count <= 0)
            return;
        // Works in three passes: copy out, visit, copy back. The functor thus runs on native
        // copies while the managed array is touched only before and after. A null element is
        // visited as a default GUIStyle.
        dynamic_array<GUIStyle> styles(kMemTempAlloc);
        styles.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            styles.push_back(CopyOut(ScriptingArrayGetObjectElement(handle.array, i)));
        for (GUIStyle& style : styles)
            Visit(remapper, style);
        for (int32_t i = 0; i < count; ++i)
        {
            // Takes the address of the element, since CopyBack may have to store a new object
            // there.
            ScriptingObjectPtr& slot = *static_cast<ScriptingObjectPtr*>(
                ScriptingArrayElementAddress(handle.array, i, sizeof(ScriptingObjectPtr)));
            CopyBack(slot, info.valueClass, styles[static_cast<size_t>(i)]);
        }
    }
};

// A remapped ID that names an object of another class than the field's leaves null: the field never
// holds an object its type cannot.
void RemapReference(const CommandFieldInfo& info, CommandContext& context)
{
    ReferenceRemapTransfer& remapper = RemapperOf(context);
    ScopedMetaFlags flags(remapper, info.metaFlags);
    ScriptingObjectPtr& slot = FieldAt<ScriptingObjectPtr>(info, context);
    const int32_t instanceID = Remap(remapper, Scripting::GetInstanceIDFromScriptingWrapper(slot));
    slot = ReferenceFromInstanceID(info, instanceID, remapper.GetFlags());
}

void RemapReferenceArray(const CommandFieldInfo& info, CommandContext& context)
{
    ReferenceRemapTransfer& remapper = RemapperOf(context);
    ScopedMetaFlags flags(remapper, info.metaFlags);
    // A reference, so an array replaced below is also the one left in the context after the
    // command.
    ManagedArrayHandle& handle = context.array;
    const int32_t count = handle.array != nullptr ? handle.length : 0;
    if (count <= 0)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Left uninitialised because the next loop writes every entry before it is read.
    ids.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        ids[i] =
            Scripting::GetInstanceIDFromScriptingWrapper(ScriptingArrayGetObjectElement(handle.array, i));
    for (int32_t i = 0; i < count; ++i)
        ids[i] = Remap(remapper, ids[i]);
    // The handle's length can be smaller than the array, as with a list of 3 items in storage for
    // 4. A new array of exactly 3 then takes its place; if it cannot be made, the old one stays
    // untouched.
    if (GetScriptingArrayLength(handle.array) != count)
    {
        ScriptingArrayPtr array = NewManagedArray(info.valueClass, count);
        if (array == nullptr)
            return;
        handle = {array, count};
    }
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(handle.array, i, ReferenceFromInstanceID(info, ids[i], remapper.GetFlags()));
}

void RemapCallback(const CommandFieldInfo& info, CommandContext& context)
{
    const ReferenceRemapTransfer& remapper = RemapperOf(context);
    if (info.beforeSerialize && (remapper.GetFlags() & kSkipSerializationCallbacks) == 0)
        InvokeCallbackCommand(info, context);
    // Runs only with write-back, the mode in which mapped IDs reach the fields.
    if (info.afterDeserialize && remapper.GetWriteBack())
        InvokeCallbackCommand(info, context);
}

void RemapArrayField(const CommandFieldInfo& info, CommandContext& context)
{
    // With write-back a missing array is created and stored in the field; without it the elements
    // see an empty array and the field stays as it was.
    RunArrayFieldCommand(info, context,
                         RemapperOf(context).GetWriteBack() ? kArrayFieldMakeAndStoreBack
                                                            : kArrayFieldWriteOnly);
}

void RemapNestedClass(const CommandFieldInfo& info, CommandContext& context)
{
    RunNestedClassCommand(info, context);
}

void RemapNestedClassArray(const CommandFieldInfo& info, CommandContext& context)
{
    // Taken before the count is looked at, so the outer cursor steps over the element commands
    // even when the array is empty. Otherwise they would run next on the enclosing object.
    CommandCursor elements = TakeSubCommands(info, context);
    const ManagedArrayHandle handle = context.array;
    const int32_t count = handle.array != nullptr ? handle.length : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        CommandContext element;
        if (!MakeArrayElementContext(info, context, i, element))
            continue;
        // Each element starts from a fresh copy, because running the commands works on the cursor
        // by reference and may move it.
        CommandCursor cursor = elements;
        RunSubCommands(cursor, context.transfer, element);
    }
}
} // namespace

void FillRemapCommandTable(TransferCommandTable& table)
{
    TransferCommandTableFunctions functions = {};
    // Covers the value rows in one step; styles get the specialised functions through the
    // GUIStyleRow specialisation, the rest do nothing.
    FillRowFunctions<UnchangedRow>(functions);
    functions.referenceSingleCommand = &RemapReference;
    functions.referenceArrayCommand = &RemapReferenceArray;
    functions.callbackMethodCommand = &RemapCallback;
    functions.arrayFieldCommand = &RemapArrayField;
    functions.nestedClassCommand = &RemapNestedClass;
    functions.nestedClassArrayCommand = &RemapNestedClassArray;
    FillTransferCommandTable(table, functions);
}
