#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"

class MonoScriptCache;
struct CoreScriptingClasses;

// The flat command list of one script class for one back end: one command per serialized field, nested
// classes inlined as counted sub-ranges. Immutable once built.
struct TransferCommandList
{
    dynamic_array<TransferCommand> commands{kMemSerialization};
    bool depthLimitReported = false;
};

// The lists of one script class, owned by its script cache; made on first request.
struct CommandListCache
{
    enum
    {
        kMaxLists = 9
    };
    struct Slot
    {
        CommandListKey key;
        TransferCommandList list;
    };
    int count = 0;
    Slot slots[kMaxLists];
    // One depth warning per cache: shared by the builds of all its lists.
    bool depthLimitReported = false;
};

// Adds lists to a new cache: called with the class, the cache and the cache's depth flag.
typedef void (*CommandListBuilder)(ScriptingClassPtr klass, CommandListCache& cache, bool* depthReported);
void RegisterCommandListBuilder(CommandListBuilder builder);
void UnregisterCommandListBuilder(CommandListBuilder builder);

// The list of the key from the class's cache, which is made and installed on first request; null without
// a script cache or when the cache has no such list.
const TransferCommandList* GetCachedCommandList(MonoScriptCache* scriptCache, CommandListKey key);
const TransferCommandList* FindCommandList(const CommandListCache& cache, CommandListKey key);
// The cache of a class as the first request makes it (keys 1, 3, 6, 263, 5, then every builder's).
CommandListCache* CreateCommandListCache(ScriptingClassPtr klass);
void DestroyCommandListCache(CommandListCache* cache);
// What a script cache calls to free its command lists.
void DestroyCommandListCacheOfScriptCache(void* cache);
// For builders: builds the key's list with its table and adds it to the cache.
void BuildCommandListForKey(CommandListKey key, ScriptingClassPtr klass, CommandListCache& cache,
                            bool* depthReported);

// What one list build walks.
struct CommandBuildContext
{
    ScriptingClassPtr klass;
    ScriptingClassPtr listClass;
    const CoreScriptingClasses* engineClasses;
    int32_t depth;
    CommandListKey key;
    const TransferCommandTable* table;
};

// One field under consideration, with the chain of fields that enclose it.
struct FieldAnalysis
{
    ScriptingFieldPtr field;
    ScriptingClassPtr fieldClass;
    ScriptingTypePtr fieldType;
    uint32_t typeKind;
    uint32_t fieldFlags;
    const char* fieldName;
    CommandListKey key;
    uint32_t metaFlags;
    int32_t depth;
    const CoreScriptingClasses* engineClasses;
    const FieldAnalysis* parent;
    ScriptingClassPtr elementClass;
    uint32_t elementTypeKind;
};

// Builds the whole list of a class for a key (depth 0, no parent); false when the key has no table.
bool BuildCommandListOfClass(CommandListKey key, ScriptingClassPtr klass, TransferCommandList& list);
void BuildTransferCommandList(const CommandBuildContext& context, TransferCommandList& list, bool isBaseClass,
                              const FieldAnalysis* parent);
bool IsFieldSerialized(TransferCommandList& list, ScriptingClassPtr walkedClass, int32_t depth,
                       FieldAnalysis& analysis, const CoreScriptingClasses& engineClasses);
const TransferCommandTableEntry* FindCommandTableEntry(const TransferCommandTable& table, ScriptingClassPtr klass,
                                                       ScriptingFieldPtr field,
                                                       const CoreScriptingClasses& engineClasses);
bool IsSerializableScriptClass(ScriptingClassPtr klass);
// "Namespace::Class.field", or "Class.field" without a namespace.
core::string GetFieldHierarchyName(const FieldAnalysis& analysis);

// The runtime's generic collection classes, told apart by name.
bool IsGenericListClass(ScriptingClassPtr klass);
bool IsGenericDictionaryClass(ScriptingClassPtr klass);
