/*
 * Compiles a script class into a flat list of transfer commands, whose functions come from the
 * key's command table. BuildCommandListOfClass starts the walk; BuildTransferCommandList visits
 * base classes, then own fields, IsFieldSerialized picks the fields and AddFieldCommands turns
 * them into commands. A nested class recurses with depth plus one, and its commands follow
 * directly behind the owning command. Calls to the serialization callbacks bracket the fields of a
 * class that implements them. The depth limit stops endless nesting, and a flag in the list keeps
 * its warning to one.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/ScriptSerialization/Commands/ArrayElementClass.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandList.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Bits of the runtime's field and type attribute words. Access is a number in the low three bits,
// not a set of flags: a public static field has 0x16, and 0x16 & 0x7 gives 0x6, while 0x10 marks
// it static.
enum : uint32_t
{
    kFieldAccessMask = 0x7,
    kFieldPublicAccess = 0x6,
    kFieldStaticFlag = 0x10,
    kFieldInitOnlyFlag = 0x20,
    kFieldNotSerializedFlag = 0x80,
    kTypeSerializableFlag = 0x2000,
};

bool NameIs(ScriptingClassPtr klass, const char* name)
{
    const char* own = klass != nullptr ? ScriptingClassGetName(klass) : nullptr;
    return own != nullptr && std::strcmp(own, name) == 0;
}

bool IsObjectClass(ScriptingClassPtr klass, const CoreScriptingClasses& engine)
{
    return engine.object != nullptr && klass != nullptr && ScriptingClassIsSubclassOf(klass, engine.object);
}

bool IsExposedReferenceClass(ScriptingClassPtr klass, const CoreScriptingClasses& engine)
{
    return engine.exposedReference != nullptr &&
           NameIs(klass, ScriptingClassGetName(engine.exposedReference));
}

// Returns 0, meaning no script, off the main thread, without a scripting manager, or when the
// declaring class has no script.
int32_t DepthWarningInstanceID(ScriptingFieldPtr field)
{
    if (!Thread::CurrentThreadIsMainThread())
        return 0;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return 0;
    MonoScript* script = manager->FindScriptByClass(ScriptingFieldGetParent(field));
    return script != nullptr ? script->GetInstanceID() : 0;
}

void ReportDepthLimit(const FieldAnalysis& analysis)
{
    core::string hierarchy;
    // The field itself is one level below the deepest allowed one.
    int level = kMaxSerializationDepth + 1;
    // Lists the offending field first and then climbs the parent links. Those end at the outermost
    // class's field, or at an inherited one, since base classes are walked with a null parent.
    for (const FieldAnalysis* a = &analysis; a != nullptr; a = a->parent, --level)
    {
        hierarchy += Format("%i: %s\n", level, GetFieldHierarchyName(*a).c_str());
    }
    LogReport(
        kLogModeWarning, DepthWarningInstanceID(analysis.field),
        "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or "
        "more of your serialized classes.\n\nSerialization hierarchy:\n%s",
        static_cast<int>(kMaxSerializationDepth), GetFieldHierarchyName(analysis).c_str(), hierarchy.c_str());
}

void FillFieldInfo(CommandFieldInfo& info, const FieldAnalysis& analysis)
{
    info.field = analysis.field;
    info.fieldName = analysis.fieldName;
    info.fieldClass = analysis.fieldClass;
    info.className = analysis.fieldClass != nullptr ? ScriptingClassGetName(analysis.fieldClass) : nullptr;
    info.typeKind = analysis.typeKind;
    info.fieldOffset = static_cast<uint32_t>(ScriptingFieldGetOffset(analysis.field));
    info.valueTypeField = analysis.fieldClass != nullptr && ScriptingClassIsValueType(analysis.fieldClass);
    // An inherited field is read inside its subclass: its former names are kept under the declaring class.
    const char* declaring = ScriptingClassGetName(ScriptingFieldGetParent(analysis.field));
    size_t cursor = 0;
    info.renamedIn = declaring != nullptr && GetGlobalFieldNameConversions().NextOldName(
                                                 declaring, info.fieldName, &cursor) != nullptr
                         ? declaring
                         : nullptr;
}

void AppendList(TransferCommandList& list, const TransferCommandList& nested)
{
    for (const TransferCommand& command : nested.commands)
        list.commands.push_back(command);
    list.depthLimitReported = list.depthLimitReported || nested.depthLimitReported;
}

// Adds the command that calls the class's own implementation of the interface method. Nothing is
// added when the table has no callback command or the class does not implement the interface.
void AddCallbackMethodCommand(const CommandBuildContext& context, TransferCommandList& list, bool before)
{
    const CoreScriptingClasses& engine = *context.engineClasses;
    const ScriptingMethodPtr interfaceMethod = before ? engine.onBeforeSerialize : engine.onAfterDeserialize;
    if (engine.iSerializationCallbackReceiver == nullptr || !interfaceMethod ||
        context.table->callbackMethodCommand == nullptr)
        return;
    if (!ScriptingClassIsSubclassOf(context.klass, engine.iSerializationCallbackReceiver))
        return;
    // The interface method has to be resolved on an object, so an instance is created for this
    // lookup only.
    ScriptingObjectPtr instance = ScriptingObjectNew(context.klass);
    if (instance == nullptr)
        return;
    const ScriptingMethodPtr method = ScriptingObjectGetVirtualMethod(instance, interfaceMethod);
    if (!method)
        return;
    TransferCommand command = {};
    command.function = context.table->callbackMethodCommand;
    command.info.method = method;
    command.info.beforeSerialize = before;
    command.info.afterDeserialize = !before;
    list.commands.push_back(command);
}

bool ReferencesOnly(const CommandBuildContext& context)
{
    return (context.key >> 8) & kCommandListReferencesOnly;
}

// Builds a nested class into its own list and appends it behind its owning command.
void AddNestedCommands(const CommandBuildContext& context, TransferCommandList& list,
                       ScriptingClassPtr nestedClass, const FieldAnalysis& parent, TransferCommand owner)
{
    // The nested list starts with the outer flag, so a depth warning already given is not repeated
    // inside.
    TransferCommandList nested;
    nested.depthLimitReported = list.depthLimitReported;
    CommandBuildContext nestedContext = context;
    nestedContext.klass = nestedClass;
    nestedContext.listClass = nestedClass;
    nestedContext.depth = context.depth + 1;
    BuildTransferCommandList(nestedContext, nested, false, &parent);
    // With references only, an owner without sub-commands would have nothing to do, so it is left
    // out. Otherwise an empty class still gets its owner command with count 0.
    if (ReferencesOnly(context) && nested.commands.empty())
    {
        list.depthLimitReported = list.depthLimitReported || nested.depthLimitReported;
        return;
    }
    // The count covers all deeper levels. For a struct holding two ints and an inner struct with
    // one int, the inner owner counts 1 and the outer one 2 + 1 + 1 = 4, provided int is in the
    // table and there are no callbacks.
    owner.info.subCommandCount = static_cast<uint32_t>(nested.commands.size());
    list.commands.push_back(owner);
    AppendList(list, nested);
}

// Tries array or list, fixed buffer, table entry and nested class in that order; the first that
// fits decides. A field that fits none, or whose table lacks the needed function, silently gets no
// command.
void AddFieldCommands(const CommandBuildContext& context, TransferCommandList& list,
                      const FieldAnalysis& analysis)
{
    const TransferCommandTable& table = *context.table;
    const CoreScriptingClasses& engine = *context.engineClasses;
    const bool referencesOnly = ReferencesOnly(context);
    ScriptingClassPtr fieldClass = analysis.fieldClass;
    TransferCommand command = {};
    FillFieldInfo(command.info, analysis);

    if (analysis.typeKind == kScriptingTypeSZArray || IsGenericListClass(fieldClass))
    {
        ScriptingClassPtr elementClass = GetArrayFieldElementClass(analysis.fieldType, fieldClass);
        if (elementClass == nullptr || table.arrayFieldCommand == nullptr)
            return;
        const uint32_t elementKind = ScriptingTypeGetKind(ScriptingClassGetType(elementClass));
        const TransferCommandTableEntry* entry =
            FindCommandTableEntry(table, elementClass, analysis.field, engine);
        if (entry != nullptr && entry->arrayCommand != nullptr)
        {
            if (referencesOnly && entry->holdsReferences == 0)
                return;
            command.function = table.arrayFieldCommand;
            command.info.innerFunction = entry->arrayCommand;
            command.info.valueClass = elementClass;
            command.info.valueTypeKind = elementKind;
            command.info.metaFlags = analysis.metaFlags | entry->metaFlags;
            list.commands.push_back(command);
            return;
        }
        // Elements without an array command must be nested script classes. Arrays and generic
        // instances do not qualify, so int[][] or a List of lists gets no command unless the table
        // lists the element class.
        if ((elementKind != kScriptingTypeValueType && elementKind != kScriptingTypeClass) ||
            !IsSerializableScriptClass(elementClass) || table.nestedClassArrayCommand == nullptr)
            return;
        // The copy stands in as parent of the element's fields. It lives on the stack, which
        // suffices because the parent links are followed only while the nested list is built.
        FieldAnalysis elementParent = analysis;
        elementParent.depth = analysis.depth + 1;
        elementParent.elementClass = elementClass;
        elementParent.elementTypeKind = elementKind;
        command.function = table.arrayFieldCommand;
        command.info.innerFunction = table.nestedClassArrayCommand;
        command.info.valueClass = elementClass;
        command.info.valueTypeKind = elementKind;
        command.info.elementClassName = ScriptingClassGetName(elementClass);
        AddNestedCommands(context, list, elementClass, elementParent, command);
        return;
    }

    const CommonScriptingClasses* common =
        GetScriptingManagerPtr() != nullptr ? &GetScriptingManagerPtr()->GetCommonClasses() : nullptr;
    // C# compiles "fixed int data[4]" into a generated struct with a single field named
    // FixedElementField, so the attribute marks the buffer and that field gives the element type.
    // The test must precede the nested class case, which would see only an ordinary struct. Such
    // buffers are legal only inside structs, so a field without a parent is not considered.
    if (analysis.typeKind == kScriptingTypeValueType && analysis.parent != nullptr && common != nullptr &&
        common->fixedBufferAttribute != nullptr &&
        ScriptingFieldHasAttribute(analysis.field, common->fixedBufferAttribute))
    {
        ScriptingFieldPtr elementField = ScriptingClassGetField(fieldClass, "FixedElementField");
        ScriptingClassPtr elementClass =
            elementField != nullptr ? ScriptingClassFromType(ScriptingFieldGetType(elementField)) : nullptr;
        for (const TransferCommandTableEntry& entry : table.entries)
        {
            if (entry.klass != elementClass)
                continue;
            if (entry.fixedBufferCommand == nullptr)
                return;
            command.function = entry.fixedBufferCommand;
            command.info.valueClass = elementClass;
            command.info.valueTypeKind = ScriptingTypeGetKind(ScriptingClassGetType(elementClass));
            command.info.metaFlags = entry.metaFlags | analysis.metaFlags | kScriptMetaFixedBuffer;
            list.commands.push_back(command);
            return;
        }
        return;
    }

    if (const TransferCommandTableEntry* entry =
            FindCommandTableEntry(table, fieldClass, analysis.field, engine))
    {
        // A table entry is final: without a single command the field is dropped, not tried as a
        // nested class.
        if (entry->singleCommand == nullptr || (referencesOnly && entry->holdsReferences == 0))
            return;
        command.function = entry->singleCommand;
        command.info.metaFlags = analysis.metaFlags | entry->metaFlags;
        command.info.valueClass = fieldClass;
        command.info.valueTypeKind = analysis.typeKind;
        list.commands.push_back(command);
        return;
    }

    const bool nestedKind =
        analysis.typeKind == kScriptingTypeValueType || analysis.typeKind == kScriptingTypeClass ||
        (analysis.typeKind == kScriptingTypeGenericInstance && IsExposedReferenceClass(fieldClass, engine));
    if (!nestedKind || !IsSerializableScriptClass(fieldClass) || table.nestedClassCommand == nullptr)
        return;
    command.function = table.nestedClassCommand;
    command.info.metaFlags = 0;
    AddNestedCommands(context, list, fieldClass, analysis, command);
}
} // namespace

bool IsGenericListClass(ScriptingClassPtr klass)
{
    // The name is the same for List of int and List of string; the image check turns away a
    // script's own class of that name.
    return NameIs(klass, "List`1") && ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

bool IsGenericDictionaryClass(ScriptingClassPtr klass)
{
    return NameIs(klass, "Dictionary`2") && ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

core::string GetFieldHierarchyName(const FieldAnalysis& analysis)
{
    ScriptingClassPtr declaring = ScriptingFieldGetParent(analysis.field);
    const char* namespaze = ScriptingClassGetNamespace(declaring);
    if (namespaze != nullptr && namespaze[0] != '\0')
        return Format("%s::%s.%s", namespaze, ScriptingClassGetName(declaring), analysis.fieldName);
    return Format("%s.%s", ScriptingClassGetName(declaring), analysis.fieldName);
}

// Says whether a class may be expanded field by field: it must carry the serializable flag, be
// concrete and closed, and come from an assembly that the scripting manager indexes. Corlib
// classes are refused even when they carry the flag.
bool IsSerializableScriptClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (ScriptingClassGetFlags(klass) & kTypeSerializableFlag) == 0 ||
        ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass) ||
        ScriptingClassIsGenericDefinition(klass))
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    if (image == ScriptingGetCorlibImage())
        return false;
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndex(image) >= 0;
}

// Looks for an exact class match first and falls back on the shared object reference entry. The
// result points into the table; null means that the table has no direct way to move the class.
const TransferCommandTableEntry* FindCommandTableEntry(const TransferCommandTable& table,
                                                       ScriptingClassPtr klass, ScriptingFieldPtr field,
                                                       const CoreScriptingClasses& engineClasses)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingClassPtr lookup = klass;
    // An enum is moved as its underlying integer: one declared as byte finds the entry of byte, if
    // the table has it. 64-bit enums are refused with an error.
    if (ScriptingClassIsEnum(klass))
    {
        ScriptingTypePtr underlying = ScriptingClassGetElementType(klass);
        const uint32_t kind = ScriptingTypeGetKind(underlying);
        if (kind == kScriptingTypeInt64 || kind == kScriptingTypeUInt64)
        {
            // The name is a heap copy owned by the caller, hence the free below. For an array of
            // such enums it is the array's type.
            char* typeName = ScriptingTypeGetName(ScriptingFieldGetType(field));
            LogReport(kLogModeError, 0, "Unsupported enum type '%s' used for field '%s' in class '%s'",
                      typeName != nullptr ? typeName : "", ScriptingFieldGetName(field),
                      ScriptingClassGetName(ScriptingFieldGetParent(field)));
            std::free(typeName);
            return nullptr;
        }
        lookup = ScriptingClassFromType(underlying);
    }
    for (const TransferCommandTableEntry& entry : table.entries)
    {
        if (entry.klass == lookup)
            return &entry;
    }
    if (ScriptingTypeGetKind(ScriptingClassGetType(lookup)) == kScriptingTypeClass &&
        IsObjectClass(lookup, engineClasses))
        return &table.objectReferenceEntry;
    return nullptr;
}

// Decides whether a field takes part. The rejections come first, so neither public access nor an
// attribute can bring back a static, read-only or NonSerialized field or a dictionary.
bool IsFieldSerialized(TransferCommandList& list, ScriptingClassPtr walkedClass, int32_t depth,
                       FieldAnalysis& analysis, const CoreScriptingClasses& engineClasses)
{
    analysis.metaFlags = 0;
    if ((analysis.fieldFlags & (kFieldStaticFlag | kFieldInitOnlyFlag | kFieldNotSerializedFlag)) != 0 ||
        IsGenericDictionaryClass(analysis.fieldClass))
        return false;
    if (analysis.typeKind == kScriptingTypeClass)
    {
        const ScriptingManager* manager = GetScriptingManagerPtr();
        ScriptingClassPtr delegateClass =
            manager != nullptr ? manager->GetCommonClasses().multicastDelegate : nullptr;
        if (delegateClass != nullptr && ScriptingClassIsSubclassOf(analysis.fieldClass, delegateClass))
            return false;
        // A class holding itself, such as Node with a field Node next, would nest without end.
        // Longer cycles, or Node[] children, pass here and run into the depth limit. Engine
        // objects are exempt, since they are transferred as references.
        if (ScriptingFieldGetParent(analysis.field) == analysis.fieldClass &&
            !IsObjectClass(analysis.fieldClass, engineClasses))
            return false;
    }
    // The limit applies to classes, arrays and lists, engine object references included.
    // Primitives and structs still pass beyond it: a struct cannot contain itself, and classes
    // within it are stopped in turn.
    if (depth > kMaxSerializationDepth &&
        (analysis.typeKind == kScriptingTypeClass || analysis.typeKind == kScriptingTypeSZArray ||
         IsGenericListClass(analysis.fieldClass)))
    {
        if (!list.depthLimitReported)
        {
            ReportDepthLimit(analysis);
            list.depthLimitReported = true;
        }
        return false;
    }
    if (std::strchr(analysis.fieldName, '.') != nullptr)
        return false;
    if ((analysis.fieldFlags & kFieldAccessMask) == kFieldPublicAccess)
        return true;
    // During the walk of a base this asks the base, so the private fields of each level depend on
    // the class being walked.
    if (engineClasses.serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(walkedClass, engineClasses.serializePrivateVariables))
        return true;
    return engineClasses.serializeField != nullptr &&
           ScriptingFieldHasAttribute(analysis.field, engineClasses.serializeField);
}

// Emits commands in transfer order: before callback, inherited fields, own fields, after callback.
// It appends and never clears the list. isBaseClass keeps the callbacks to at most one pair per
// object, though the walk may pass through several classes.
void BuildTransferCommandList(const CommandBuildContext& context, TransferCommandList& list, bool isBaseClass,
                              const FieldAnalysis* parent)
{
    const CoreScriptingClasses& engine = *context.engineClasses;
    if (!isBaseClass)
        AddCallbackMethodCommand(context, list, true);

    ScriptingClassPtr base = ScriptingClassGetParent(context.klass);
    // The walk up stops at the engine's own base classes and at a dictionary, so a class derived
    // from Dictionary contributes only its own fields.
    if (base != nullptr && base != engine.monoBehaviour && base != engine.scriptableObject &&
        base != engine.object && !IsGenericDictionaryClass(base))
    {
        CommandBuildContext baseContext = context;
        baseContext.klass = base;
        BuildTransferCommandList(baseContext, list, true, nullptr);
    }

    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(context.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        FieldAnalysis analysis = {};
        analysis.field = field;
        analysis.fieldType = ScriptingFieldGetType(field);
        analysis.fieldClass = ScriptingClassFromType(analysis.fieldType);
        analysis.typeKind = ScriptingTypeGetKind(analysis.fieldType);
        analysis.fieldFlags = ScriptingFieldGetFlags(field);
        analysis.fieldName = ScriptingFieldGetName(field);
        analysis.key = context.key;
        analysis.depth = context.depth;
        analysis.engineClasses = context.engineClasses;
        analysis.parent = parent;
        if (IsFieldSerialized(list, context.klass, context.depth, analysis, engine))
            AddFieldCommands(context, list, analysis);
    }

    if (!isBaseClass)
        AddCallbackMethodCommand(context, list, false);
}

// Returns false, with the list untouched, when the key has no table or the class is null. True
// says only that the walk ran; the list may still be empty.
bool BuildCommandListOfClass(CommandListKey key, ScriptingClassPtr klass, TransferCommandList& list)
{
    const TransferCommandTable* table = GetTransferCommandTable(key);
    if (table == nullptr || klass == nullptr)
        return false;
    const CommandBuildContext context = {klass, klass, &GetCoreScriptingClasses(), 0, key, table};
    BuildTransferCommandList(context, list, false, nullptr);
    return true;
}
