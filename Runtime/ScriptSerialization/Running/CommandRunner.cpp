/*
 * Runs a class's flat command list over one managed instance. ExecuteTransferCommands puts a
 * cursor over the list, and RunSubCommands calls the commands in turn with a context that holds
 * the base object, the class, the transfer and the current array. Nested classes and class arrays
 * have their commands inline after their own, so such a command claims them with TakeSubCommands
 * and runs them on a copied context. Array fields go through ArrayFieldAccessor, which makes plain
 * arrays and lists look alike to the inner function. The rest turns stored instance IDs into
 * managed objects and invokes callback methods.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/ScriptSerialization/Commands/ArrayElementClass.h"
#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

namespace
{
enum
{
    // Bytes from the start of an array object to its element 0; it has to match the scripting
    // runtime's array layout.
    kArrayDataOffset = 32,
};

CommandCursor MakeCursor(const TransferCommand* first, uint32_t count)
{
    return {first, first, first + count, count, count};
}
} // namespace

CommandContext MakeObjectContext(ScriptingObjectPtr instance, ScriptingClassPtr klass, void* transfer)
{
    // The embedded offset has no meaning while the base is a whole object, so it is -1. An array
    // handle of {nullptr, -1} means "no array", which is not the same as an empty one of length 0.
    return {true, instance, klass, -1, nullptr, transfer, {nullptr, -1}};
}

// Steps through the cursor, which the commands themselves may move. With commands A, N, B, C, D,
// where N owns two, next stands at B when N runs; N takes B and C through TakeSubCommands, and the
// loop goes on at D.
void RunSubCommands(CommandCursor& cursor, void* transfer, CommandContext& context)
{
    CommandCursor* outer = context.cursor;
    context.cursor = &cursor;
    context.transfer = transfer;
    const TransferCommand* command = cursor.next;
    while (command != cursor.end)
    {
        // Moved on before the call, because TakeSubCommands takes its commands from next; for the
        // same reason next is read again after the call.
        cursor.next = command + 1;
        cursor.remaining = static_cast<uint32_t>(cursor.end - cursor.next);
        command->function(command->info, context);
        command = cursor.next;
    }
    // The cursor may be a local of the caller, so the context must not keep pointing at it.
    context.cursor = outer;
}

void ExecuteTransferCommands(const TransferCommandList& list, void* transfer, CommandContext& context)
{
    CommandCursor cursor = MakeCursor(list.commands.data(), static_cast<uint32_t>(list.commands.size()));
    RunSubCommands(cursor, transfer, context);
}

// Splits the running command's own commands off the outer cursor and moves that cursor past them.
// Call it once per command, while context.cursor is still the cursor that runs the command.
CommandCursor TakeSubCommands(const CommandFieldInfo& info, CommandContext& context)
{
    CommandCursor& outer = *context.cursor;
    // Bounded by what is left: a command that claims 5 when 3 remain gets 3, so the sub cursor
    // never ends beyond the outer one.
    const uint32_t count = info.subCommandCount <= outer.remaining ? info.subCommandCount : outer.remaining;
    CommandCursor sub = MakeCursor(outer.next, count);
    outer.next += count;
    outer.remaining -= count;
    return sub;
}

ScriptingObjectPtr NewDefaultConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object != nullptr)
        Scripting::RunDefaultConstructorAndLogException(object);
    return object;
}

// Falls back to the size of a pointer when the runtime reports no positive element size.
int32_t ManagedElementSize(ScriptingClassPtr elementClass)
{
    const int32_t size = ScriptingClassGetArrayElementSize(elementClass);
    return size > 0 ? size : static_cast<int32_t>(sizeof(void*));
}

ScriptingArrayPtr NewManagedArray(ScriptingClassPtr elementClass, int32_t length)
{
    return ScriptingArrayNew(elementClass, ManagedElementSize(elementClass), length);
}

// Returns the object in the field, or a new one if the field is null. Without store the field
// stays null and the caller alone holds the new object.
ScriptingObjectPtr GetOrCreateFieldObject(const CommandFieldInfo& info, const CommandContext& context, bool store)
{
    ScriptingObjectPtr& slot = FieldAt<ScriptingObjectPtr>(info, context);
    if (slot != nullptr)
        return slot;
    ScriptingObjectPtr object = ScriptingObjectNew(info.fieldClass);
    if (object == nullptr)
        return nullptr;
    // Stored before the constructor runs: a constructor that throws still leaves the new instance.
    if (store)
        slot = object;
    Scripting::RunDefaultConstructorAndLogException(object);
    return object;
}

// Fills the context in which a nested class's commands run. A class field moves the base to the
// field's own object; a value type field keeps the base and only moves the offset, since its data
// lies inside the container. False means that no object could be made.
bool MakeNestedContext(const CommandFieldInfo& info, const CommandContext& context, CommandContext& nested)
{
    nested = context;
    nested.array = {nullptr, -1};
    // With no instance to walk there is no field to look into: a value type still gets a fresh
    // object as base, while a class passes the null base on to its own fields.
    if (context.base == nullptr)
    {
        nested.baseIsObject = true;
        nested.base = info.valueTypeField ? ScriptingObjectNew(info.fieldClass) : nullptr;
        nested.klass = info.fieldClass;
        nested.embeddedOffset = -1;
        return true;
    }
    if (info.valueTypeField)
    {
        nested.baseIsObject = false;
        nested.klass = info.fieldClass;
        // Field offsets inside a value type count a 16 byte object header that embedded data
        // lacks. A struct at offset 24 of an object gets 24; a struct at field offset 20 within
        // that one gets 20 + 24 - 16 = 28.
        nested.embeddedOffset =
            static_cast<int32_t>(info.fieldOffset) + (context.baseIsObject ? 0 : context.embeddedOffset - 16);
        return true;
    }
    ScriptingObjectPtr object = GetOrCreateFieldObject(info, context, true);
    if (object == nullptr)
        return false;
    nested.baseIsObject = true;
    nested.base = object;
    nested.klass = info.fieldClass;
    nested.embeddedOffset = -1;
    return true;
}

void RunNestedClassCommand(const CommandFieldInfo& info, CommandContext& context)
{
    // Taken before anything can fail: if no object can be made, the outer loop still passes the
    // nested commands instead of running them on the outer object.
    CommandCursor sub = TakeSubCommands(info, context);
    CommandContext nested;
    if (!MakeNestedContext(info, context, nested))
        return;
    RunSubCommands(sub, context.transfer, nested);
}

// Looks up where a list keeps its item array and its size. A plain array needs neither, so the
// offsets stay -1; they also stay -1 when the class lacks one of the two fields, and then GetArray
// and SetArray do nothing for the list.
ArrayFieldAccessor::ArrayFieldAccessor(const CommandContext& context, const CommandFieldInfo& info)
    : m_Context(context), m_Info(info), m_List(nullptr), m_ElementClass(info.valueClass), m_ItemsOffset(-1),
      m_SizeOffset(-1)
{
    if (info.typeKind == kScriptingTypeSZArray)
        return;
    ScriptingFieldPtr items = GetListItemsField(info.fieldClass);
    ScriptingFieldPtr size = GetListSizeField(info.fieldClass);
    if (items == nullptr || size == nullptr)
        return;
    m_ItemsOffset = ScriptingFieldGetOffset(items);
    m_SizeOffset = ScriptingFieldGetOffset(size);
    if (context.base == nullptr)
        return;
    m_List = FieldAt<ScriptingObjectPtr>(info, context);
    // Made but not stored: only a reading back end stores it, with its items.
    if (m_List == nullptr)
        m_List = NewDefaultConstructedObject(info.fieldClass);
}

// For a list the handle pairs the item array with the list's size, not its capacity: 3 items in an
// array of 8 give {items, 3}.
ManagedArrayHandle ArrayFieldAccessor::GetArray() const
{
    if (m_Context.base == nullptr)
        return {nullptr, -1};
    if (m_Info.typeKind == kScriptingTypeSZArray)
    {
        ScriptingArrayPtr array = FieldAt<ScriptingArrayPtr>(m_Info, m_Context);
        return array != nullptr ? ManagedArrayHandle{array, GetScriptingArrayLength(array)} : ManagedArrayHandle{nullptr, -1};
    }
    if (m_List == nullptr || m_ItemsOffset < 0)
        return {nullptr, -1};
    char* list = reinterpret_cast<char*>(m_List);
    ScriptingArrayPtr items = *reinterpret_cast<ScriptingArrayPtr*>(list + m_ItemsOffset);
    if (items == nullptr)
        return {nullptr, -1};
    int32_t size = *reinterpret_cast<int32_t*>(list + m_SizeOffset);
    const int32_t length = GetScriptingArrayLength(items);
    // A damaged size never reaches past the item array.
    if (size < 0 || size > length)
        size = size < 0 ? 0 : length;
    return {items, size};
}

// Writes the handle back to where GetArray found it. For a list both the item array and the size
// are replaced, so they keep agreeing.
void ArrayFieldAccessor::SetArray(const ManagedArrayHandle& handle)
{
    if (m_Context.base == nullptr)
        return;
    if (m_Info.typeKind == kScriptingTypeSZArray)
    {
        FieldAt<ScriptingArrayPtr>(m_Info, m_Context) = handle.array;
        return;
    }
    if (m_List == nullptr || m_ItemsOffset < 0)
        return;
    char* list = reinterpret_cast<char*>(m_List);
    *reinterpret_cast<ScriptingArrayPtr*>(list + m_ItemsOffset) = handle.array;
    *reinterpret_cast<int32_t*>(list + m_SizeOffset) = handle.length;
    // Stored last, when the list already has its items; this is also what puts a list made by the
    // constructor into a null field.
    FieldAt<ScriptingObjectPtr>(m_Info, m_Context) = m_List;
}

// Hands the field's array to the inner function through context.array, where the function may
// replace it, and stores the result if the policy allows.
void RunArrayFieldCommand(const CommandFieldInfo& info, CommandContext& context, ArrayFieldPolicy policy)
{
    ArrayFieldAccessor accessor(context, info);
    ManagedArrayHandle handle = accessor.GetArray();
    // Back ends that do not store back see a null array as an empty one. A reading one keeps the
    // -1, so its inner function makes the array itself.
    if (policy != kArrayFieldStoreBack && handle.length < 0)
        handle = {NewManagedArray(info.valueClass, 0), 0};
    // Saved and put back, so that the command leaves the context's array as it found it.
    const ManagedArrayHandle outer = context.array;
    context.array = handle;
    info.innerFunction(info, context);
    handle = context.array;
    context.array = outer;
    // A length still at -1 means the inner function made no array, and the field is left alone.
    if (policy != kArrayFieldWriteOnly && handle.length != -1)
        accessor.SetArray(handle);
}

// Fills the context for one element of context.array. The index must lie within the array, as it
// is not checked here.
bool MakeArrayElementContext(const CommandFieldInfo& info, const CommandContext& context, int32_t index,
                             CommandContext& element)
{
    element = context;
    element.array = {nullptr, -1};
    ScriptingArrayPtr array = context.array.array;
    if (ScriptingClassIsValueType(info.valueClass))
    {
        const int32_t size = ScriptingClassGetElementSize(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array)));
        element.baseIsObject = false;
        element.base = array;
        element.klass = info.valueClass;
        // Value elements lie one after another in the array itself, so the array is the base:
        // element 2 of size 12 starts at 32 + 2 * 12 = 56.
        element.embeddedOffset = kArrayDataOffset + index * size;
        return true;
    }
    ScriptingObjectPtr object = ScriptingArrayGetObjectElement(array, index);
    if (object == nullptr)
    {
        object = ScriptingObjectNew(info.valueClass);
        if (object == nullptr)
            return false;
        // Set before the constructor runs, for the same reason as in GetOrCreateFieldObject.
        // Elements that already exist are reused.
        ScriptingArraySetElement(array, index, object);
        Scripting::RunDefaultConstructorAndLogException(object);
    }
    element.baseIsObject = true;
    element.base = object;
    element.klass = info.valueClass;
    element.embeddedOffset = -1;
    return true;
}

void InvokeCallbackCommand(const CommandFieldInfo& info, const CommandContext& context)
{
    if (context.base == nullptr)
        return;
    ScriptingObjectPtr exception = nullptr;
    if (context.baseIsObject)
    {
        ManagedCall call(static_cast<ScriptingObjectPtr>(context.base), info.method);
        call.Invoke(&exception);
    }
    else
    {
        // A value type's method gets the address of the data inside its container, so what the
        // callback changes lands in the field or element itself and not in a boxed copy.
        ManagedCall call(static_cast<char*>(context.base) + context.embeddedOffset, info.method);
        call.Invoke(&exception);
    }
}

ScriptingObjectPtr ScriptingObjectFromInstanceID(int32_t instanceID, uint32_t options)
{
    if (instanceID == 0)
        return nullptr;
    if ((options & kReadInLoadModeOne) == 0)
        return Scripting::GetOrCreateScriptingWrapper(Object::IDToPointer(instanceID));
    // The lock spans the lookup and the making of the wrapper, and is released on both paths
    // before anything is loaded.
    Object::LockInstanceIDMap();
    if (Object* object = Object::FindInstanceIDInMap(instanceID))
    {
        ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
        Object::UnlockInstanceIDMap();
        return wrapper;
    }
    Object::UnlockInstanceIDMap();
    // Inside a file read the target may come later in the same load: it is produced now (a script
    // component with its managed instance) and read later, so the field holds the object the load makes.
    // The persistent manager works under its own locks.
    return Scripting::GetOrCreateScriptingWrapper(Object::IDToPointerWhileReading(instanceID, true));
}

namespace
{
// What the data names: the object's local identifier in its file, as written there.
core::string DescribeStoredObject(int32_t instanceID)
{
    FileObjectKey key;
    if (PersistentManager* manager = GetPersistentManagerPtr())
    {
        // Held until the text is formatted, since both the table lookup and the path come from the
        // manager.
        Mutex::AutoLock lock(manager->GetManagerMutex());
        if (manager->GetInstanceIDTable().Lookup(instanceID, &key))
            return Format("the object %lld of '%s'", static_cast<long long>(key.localIdentifier),
                          manager->PathForIndex(key.fileIndex).c_str());
    }
    return Format("the object with instance ID %d", instanceID);
}
} // namespace

// Gives the object for a reference field, or null when the object is missing or its class does not
// fit, so that a field never receives an object of a foreign class.
ScriptingObjectPtr ReferenceFromInstanceID(const CommandFieldInfo& info, int32_t instanceID, uint32_t options)
{
    ScriptingObjectPtr object = ScriptingObjectFromInstanceID(instanceID, options);
    const ScriptingClassPtr valueClass = info.valueClass;
    ScriptingClassPtr klass = object != nullptr ? ScriptingObjectGetClass(object) : nullptr;
    // ID 0 is a plain null and passes without a warning. A null valueClass accepts any object;
    // otherwise the object's class must be valueClass or derive from it.
    if (instanceID == 0 || (object != nullptr && (valueClass == nullptr || klass == valueClass ||
                                                  ScriptingClassIsSubclassOf(klass, valueClass))))
        return object;
    // Only stored data names objects that may be gone or of another class; a remap or a copy in memory
    // meets destroyed objects as a matter of course.
    if ((options & kReadInLoadModeOne) != 0)
    {
        const core::string target = DescribeStoredObject(instanceID);
        const char* field = info.fieldName != nullptr ? info.fieldName : "";
        const char* wanted = valueClass != nullptr ? ScriptingClassGetName(valueClass) : "Object";
        if (object == nullptr)
            LogReport(kLogModeWarning, 0,
                      "The field '%s' (%s) refers to %s, which is missing: it stays null.", field, wanted,
                      target.c_str());
        else
            LogReport(kLogModeWarning, 0, "The field '%s' (%s) refers to %s, which is a %s: it stays null.",
                      field, wanted, target.c_str(), ScriptingClassGetName(klass));
    }
    return nullptr;
}
