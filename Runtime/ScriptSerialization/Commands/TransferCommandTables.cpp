/*
 * Holds one command table per back end and gives each its rows by pairing a common, ordered list
 * of managed classes with that back end's functions. InitializeTransferCommandTables makes the
 * missing tables and runs the setups, on a rerun as well. It has to come before lists are built,
 * because a key whose table is null yields no list. The tables stay in s_Tables until cleanup
 * deletes them.
 */
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IIMGUI.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandList.h"

namespace
{
TransferCommandTable* s_Tables[kTransferCommandTableCount] = {};

// Deletes whatever s_Tables holds, including tables passed to SetTransferCommandTable, so those
// must come from PLIMO_NEW with kMemSerialization.
void ReleaseTransferCommandTables(void*)
{
    for (TransferCommandTable*& table : s_Tables)
    {
        if (table != nullptr)
            PLIMO_DELETE(table, kMemSerialization);
        table = nullptr;
    }
}

RegisterRuntimeInitializeAndCleanup s_Cleanup(nullptr, &ReleaseTransferCommandTables);

struct RowClass
{
    ScriptingClassPtr klass;
    uint32_t metaFlags;
    uint8_t holdsReferences;
};

// The classes of the rows in the order every back end registers them; the row number is the index + 1.
void GetRowClasses(RowClass (&rows)[kTransferCommandRowCount])
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    const CommonScriptingClasses common = manager != nullptr ? manager->GetCommonClasses() : CommonScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    IIMGUI* imgui = GetIIMGUI();
    // Without the GUI module the style class stays null, and FillTransferCommandTable skips row
    // 28.
    ScriptingClassPtr style =
        imgui != nullptr ? static_cast<ScriptingClassPtr>(imgui->GetGUIStyleClass()) : nullptr;
    // A class meets its functions by position alone: common.boolean at index 1 gets
    // functions.rows[1]. Reordering here without reordering every back end's rows would apply one
    // type's commands to another type's fields.
    const RowClass table[kTransferCommandRowCount] = {
        {common.int32, 0, 0},
        {common.boolean, kScriptMetaBoolean, 0},
        {common.single, 0, 0},
        {common.string, 0, 0},
        {core.vector3, 0, 0},
        {core.vector2, 0, 0},
        {core.quaternion, 0, 0},
        {core.color, 0, 0},
        {core.bounds, 0, 0},
        {common.byteClass, 0, 0},
        {common.int16, 0, 0},
        {common.int64, 0, 0},
        {common.charClass, kScriptMetaCharacter, 0},
        {core.vector4, 0, 0},
        {core.rect, 0, 0},
        {core.matrix4x4, 0, 0},
        {core.color32, 0, 0},
        {core.layerMask, 0, 0},
        {core.propertyName, 0, 0},
        {core.animationCurve, 0, 0},
        {core.gradient, 0, 0},
        {core.rectOffset, 0, 0},
        {common.sByte, 0, 0},
        {common.uInt16, 0, 0},
        {common.uInt32, 0, 0},
        {common.uInt64, 0, 0},
        {common.doubleClass, 0, 0},
        // A style's textures and font are references.
        {style, 0, 1},
    };
    for (int i = 0; i < kTransferCommandRowCount; ++i)
        rows[i] = table[i];
}
} // namespace

void FillTransferCommandTable(TransferCommandTable& table, const TransferCommandTableFunctions& functions)
{
    RowClass rows[kTransferCommandRowCount];
    GetRowClasses(rows);
    table.ClearEntries();
    for (int i = 0; i < kTransferCommandRowCount; ++i)
    {
        // A class the runtime lacks would match nothing; a null entry would match every null class.
        if (rows[i].klass == nullptr)
            continue;
        // Indexed by i, not by the number of entries so far, so a skipped class does not shift the
        // pairing of later rows.
        const TransferCommandRowFunctions& row = functions.rows[i];
        // A row with inPlaceSize 12 whose class reports an element size of 16 is left out; an
        // inPlaceSize of 0 skips the check.
        if (row.inPlaceSize != 0 &&
            ScriptingClassGetArrayElementSize(rows[i].klass) != static_cast<int32_t>(row.inPlaceSize))
            continue;
        table.AppendEntry({rows[i].klass, row.singleCommand, row.arrayCommand, row.fixedBufferCommand,
                           rows[i].metaFlags, rows[i].holdsReferences});
    }
    table.callbackMethodCommand = functions.callbackMethodCommand;
    table.arrayFieldCommand = functions.arrayFieldCommand;
    table.nestedClassCommand = functions.nestedClassCommand;
    table.nestedClassArrayCommand = functions.nestedClassArrayCommand;
    // Stands outside entries, so ClearEntries leaves it alone and each fill assigns it anew. It
    // has no fixed-buffer form and is marked as holding references.
    table.objectReferenceEntry = {GetCoreScriptingClasses().object, functions.referenceSingleCommand,
                                  functions.referenceArrayCommand, nullptr, 0, 1};
}

void InitializeTransferCommandTables()
{
    // Script caches hold their lists as an untyped pointer and need this function to free them.
    SetScriptCommandListDestructor(&DestroyCommandListCacheOfScriptCache);
    struct Setup
    {
        int index;
        void (*fill)(TransferCommandTable&);
    };
    static const Setup kSetups[] = {
        {kBackEndBlockRead, &FillBlockReadCommandTable},
        {kBackEndBlockReadSwapped, &FillBlockReadSwappedCommandTable},
        {kBackEndBlockWrite, &FillBlockWriteCommandTable},
        {kBackEndTypeTreeBuild, &FillTypeTreeCommandTable},
        {kBackEndReferenceRemap, &FillRemapCommandTable},
        {kBackEndTypeTreeRead, &FillTypeTreeReadCommandTable},
    };
    for (const Setup& setup : kSetups)
    {
        // A rerun refills the existing table object, so table pointers obtained earlier stay
        // valid; pointers to its entries do not survive the refill.
        TransferCommandTable* table = s_Tables[setup.index];
        if (table == nullptr)
        {
            table = PLIMO_NEW(TransferCommandTable, kMemSerialization);
            SetTransferCommandTable(setup.index, table);
        }
        // Scripting may come up again with other assemblies: the rows follow the classes.
        if (setup.fill != nullptr)
            setup.fill(*table);
    }
}

TransferCommandTable* GetTransferCommandTable(CommandListKey key)
{
    // Key 263 is 0x107: the mask leaves 7, so the references-only remap shares the plain remap's
    // table.
    const int index = key & 0xFF;
    return index < kTransferCommandTableCount ? s_Tables[index] : nullptr;
}

void SetTransferCommandTable(int index, TransferCommandTable* table)
{
    // An index outside 0 to 9 is ignored and the table stays with the caller; otherwise s_Tables
    // takes ownership.
    if (index >= 0 && index < kTransferCommandTableCount)
        s_Tables[index] = table;
}
