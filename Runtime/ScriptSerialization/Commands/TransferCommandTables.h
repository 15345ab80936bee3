#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

// The command tables of script serialization, one per transfer back end: for each managed field type the
// functions that move a value, an array element and a fixed-size buffer of it, plus the back end's
// functions for references, nested classes, arrays and the serialization callbacks.

enum ScriptTransferBackEnd : uint8_t
{
    kBackEndBlockRead = 1,
    kBackEndBlockReadSwapped = 2,
    kBackEndBlockWrite = 3,
    kBackEndTypeTreeRead = 5,
    kBackEndTypeTreeBuild = 6,
    kBackEndReferenceRemap = 7,
    kBackEndJsonWrite = 8,
    kBackEndJsonRead = 9,
};

enum
{
    kTransferCommandTableCount = 10,
    // Deeper fields of class, array or list type are not serialized.
    kMaxSerializationDepth = 7,
};

// Back-end index in the low byte, options in the high byte.
typedef uint16_t CommandListKey;
enum : CommandListKey
{
    // Only the fields that can hold references to engine objects.
    kCommandListReferencesOnly = 1,
    kCommandListKeyReferencesOnlyRemap = (kCommandListReferencesOnly << 8) | kBackEndReferenceRemap,
};

// ECMA-335 element-type codes the builder tells apart.
enum ScriptingTypeKind : uint32_t
{
    kScriptingTypeInt64 = 0x0A,
    kScriptingTypeUInt64 = 0x0B,
    kScriptingTypeString = 0x0E,
    kScriptingTypeValueType = 0x11,
    kScriptingTypeClass = 0x12,
    kScriptingTypeGenericInstance = 0x15,
    kScriptingTypeSZArray = 0x1D,
};

// Meta flags script serialization sets on commands.
enum : uint32_t
{
    kScriptMetaBoolean = 0x100,
    kScriptMetaCharacter = 0x2000000,
    kScriptMetaFixedBuffer = 0x8000000,
};

struct CommandContext;
struct CommandFieldInfo;
typedef void (*TransferCommandFunction)(const CommandFieldInfo& info, CommandContext& context);

// What a command function receives: the field and how to convert it.
struct CommandFieldInfo
{
    ScriptingFieldPtr field;
    const char* fieldName;
    const char* className;
    ScriptingClassPtr fieldClass;
    uint32_t typeKind;
    uint32_t fieldOffset;
    uint32_t metaFlags;
    // The converted class: the field's for a single value, the element's for an array or list.
    ScriptingClassPtr valueClass;
    uint32_t valueTypeKind;
    const char* elementClassName;
    // The element-level function of an array or list field.
    TransferCommandFunction innerFunction;
    // The commands right after this one that belong to it.
    uint32_t subCommandCount;
    bool valueTypeField;
    // The class that declares the field, when it registered former names for it; null otherwise.
    const char* renamedIn;
    ScriptingMethodPtr method;
    bool beforeSerialize;
    bool afterDeserialize;
};

struct TransferCommand
{
    TransferCommandFunction function;
    CommandFieldInfo info;
};

struct TransferCommandTableEntry
{
    ScriptingClassPtr klass;
    TransferCommandFunction singleCommand;
    TransferCommandFunction arrayCommand;
    // Null where the row has no inline fixed-size buffer form.
    TransferCommandFunction fixedBufferCommand;
    uint32_t metaFlags;
    uint8_t holdsReferences;
};

struct TransferCommandTable
{
    dynamic_array<TransferCommandTableEntry> entries{kMemSerialization};
    TransferCommandFunction callbackMethodCommand = nullptr;
    TransferCommandFunction arrayFieldCommand = nullptr;
    TransferCommandFunction nestedClassCommand = nullptr;
    TransferCommandFunction nestedClassArrayCommand = nullptr;
    TransferCommandTableEntry objectReferenceEntry = {};

    void ClearEntries() { entries.clear_dealloc(); }
    void AppendEntry(const TransferCommandTableEntry& entry) { entries.push_back(entry); }
};

// The three value functions of one row of a back end.
struct TransferCommandRowFunctions
{
    TransferCommandFunction singleCommand;
    TransferCommandFunction arrayCommand;
    TransferCommandFunction fixedBufferCommand;
    // Bytes a value of the row takes in managed memory when the commands move it in place; 0 otherwise.
    uint32_t inPlaceSize;
};

// The row functions of a back end, in row order: the 28 rows a table can hold. The last, styles, is
// there only while the immediate-mode GUI module reports its style class.
enum
{
    kTransferCommandRowCount = 28
};
struct TransferCommandTableFunctions
{
    TransferCommandRowFunctions rows[kTransferCommandRowCount];
    TransferCommandFunction callbackMethodCommand;
    TransferCommandFunction arrayFieldCommand;
    TransferCommandFunction nestedClassCommand;
    TransferCommandFunction nestedClassArrayCommand;
    TransferCommandFunction referenceSingleCommand;
    TransferCommandFunction referenceArrayCommand;
};

// Clears the table's entries and appends the rows with their classes and meta flags, then sets the
// back end's own functions and the reference entry. Rows whose class the runtime lacks are left out, and
// so are in-place rows whose managed class has another size than the row's value: their commands would
// write past the field.
void FillTransferCommandTable(TransferCommandTable& table, const TransferCommandTableFunctions& functions);

// Made in the order 1, 2, 3, 6, 7, 5, each filled by its back end's setup; they live until engine clean-up.
void InitializeTransferCommandTables();
// The table of the key's low byte; null when that back end has none.
TransferCommandTable* GetTransferCommandTable(CommandListKey key);
void SetTransferCommandTable(int index, TransferCommandTable* table);

// The back ends' setups.
void FillBlockReadCommandTable(TransferCommandTable& table);
void FillBlockReadSwappedCommandTable(TransferCommandTable& table);
void FillBlockWriteCommandTable(TransferCommandTable& table);
void FillTypeTreeCommandTable(TransferCommandTable& table);
void FillRemapCommandTable(TransferCommandTable& table);
void FillTypeTreeReadCommandTable(TransferCommandTable& table);
