#include "Platform/Brenic/Threads.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandList.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace SerializationTests;
namespace S = SerializationStandIn;

namespace
{
// One word per command: "before", "after", a field name, "[field]" for an array or list, "fixed field",
// "{field n}" for a nested class or "[{field n}]" for an array of them with n sub-commands.
std::string Shape(const TransferCommandList& list, CommandListKey key)
{
    const TransferCommandTable& table = *GetTransferCommandTable(key);
    std::string shape;
    for (const TransferCommand& command : list.commands)
    {
        const CommandFieldInfo& info = command.info;
        std::string word;
        if (command.function == table.callbackMethodCommand)
            word = info.beforeSerialize ? "before" : "after";
        else if (command.function == table.nestedClassCommand)
            word = "{" + std::string(info.fieldName) + " " + std::to_string(info.subCommandCount) + "}";
        else if (command.function == table.arrayFieldCommand && info.innerFunction == table.nestedClassArrayCommand)
            word = "[{" + std::string(info.fieldName) + " " + std::to_string(info.subCommandCount) + "}]";
        else if (command.function == table.arrayFieldCommand)
            word = "[" + std::string(info.fieldName) + "]";
        else if (info.metaFlags & kScriptMetaFixedBuffer)
            word = "fixed " + std::string(info.fieldName);
        else
            word = info.fieldName;
        shape += shape.empty() ? word : " " + word;
    }
    return shape;
}

std::string ShapeOf(ScriptingClassPtr klass, CommandListKey key = kBackEndBlockRead)
{
    TransferCommandList list;
    EXPECT_TRUE(BuildCommandListOfClass(key, klass, list));
    return Shape(list, key);
}

int CountContaining(const LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

const TransferCommand* FindCommand(const TransferCommandList& list, const char* name)
{
    for (const TransferCommand& command : list.commands)
    {
        if (command.info.fieldName != nullptr && std::string(command.info.fieldName) == name)
            return &command;
    }
    return nullptr;
}
} // namespace

TEST(CommandListBuild, FieldRulesDecideWhichFieldsGetCommands)
{
    LogCapture log;
    // Public, marked private, and its own class as a reference (the class derives from the engine's Object);
    // none for private, not-serialized, read-only, static, dotted, delegate, dictionary, interface, abstract,
    // non-serializable, 64-bit enumeration, arrays of arrays, lists of arrays, or a fixed buffer outside a
    // struct.
    EXPECT_EQ(ShapeOf(brenic::ClassOf<FieldRules>()), "publicValue markedPrivate self");
    EXPECT_EQ(ShapeOf(brenic::ClassOf<PrivateVariables>()), "privateValue");
    EXPECT_EQ(log.Count("Unsupported enum type 'SerializationTests.LongMood' used for field 'longMood' in class "
                        "'FieldRules'"),
              1);
    // Logged each time such a field is met.
    ShapeOf(brenic::ClassOf<FieldRules>());
    EXPECT_EQ(CountContaining(log, "Unsupported enum type"), 2);
}

TEST(CommandListBuild, ClassTypedAsItselfIsAReferenceOnlyForEngineObjects)
{
    TransferCommandList list;
    ASSERT_TRUE(BuildCommandListOfClass(kBackEndBlockRead, brenic::ClassOf<SelfReference>(), list));
    const TransferCommand* next = FindCommand(list, "next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->function, GetTransferCommandTable(kBackEndBlockRead)->objectReferenceEntry.singleCommand);
}

TEST(CommandListBuild, OrderIsCallbacksAroundBaseFieldsThenOwnFieldsWithNestedSubRanges)
{
    EXPECT_EQ(ShapeOf(brenic::ClassOf<DerivedScript>()), "baseValue ownValue");
    const std::string shape = ShapeOf(brenic::ClassOf<AllRows>());
    EXPECT_EQ(shape.rfind("before i32 flag single text", 0), 0u) << shape;
    EXPECT_NE(shape.find("mood [ints] [flags]"), std::string::npos) << shape;
    EXPECT_NE(shape.find("[intList] [pointList] [textList] {node 4} before value label after "
                         "[{nodes 4}] before value label after [{nodeList 4}] before value label after "
                         "{pair 2} a b [{pairs 2}] a b {outer 4} f {inner 2} a fixed buffer asset [assets] after"),
              std::string::npos)
        << shape;
}

TEST(CommandListBuild, RowsCarryTheirMetaFlagsAndEnumerationsUseTheirUnderlyingRow)
{
    TransferCommandList list;
    ASSERT_TRUE(BuildCommandListOfClass(kBackEndBlockRead, brenic::ClassOf<AllRows>(), list));
    EXPECT_EQ(FindCommand(list, "flag")->info.metaFlags, kScriptMetaBoolean);
    EXPECT_EQ(FindCommand(list, "character")->info.metaFlags, kScriptMetaCharacter);
    EXPECT_EQ(FindCommand(list, "byteValue")->info.metaFlags, 0u);
    EXPECT_EQ(FindCommand(list, "flags")->info.metaFlags, kScriptMetaBoolean);
    // Shared functions: booleans with bytes, characters with 16-bit integers, the byte enumeration with bytes.
    EXPECT_EQ(FindCommand(list, "flag")->function, FindCommand(list, "byteValue")->function);
    EXPECT_EQ(FindCommand(list, "character")->function, FindCommand(list, "u16")->function);
    EXPECT_EQ(FindCommand(list, "mood")->function, FindCommand(list, "byteValue")->function);
    // A list and an array of one element class get the same shape.
    EXPECT_EQ(FindCommand(list, "points")->info.innerFunction, FindCommand(list, "pointList")->info.innerFunction);
    const TransferCommand* buffer = FindCommand(list, "buffer");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->info.metaFlags, kScriptMetaFixedBuffer);
    EXPECT_EQ(buffer->function, GetTransferCommandTable(kBackEndBlockRead)->entries[0].fixedBufferCommand);
}

TEST(CommandListBuild, ReferencesOnlyKeepsOnlyFieldsThatCanHoldEngineReferences)
{
    // Nothing but numbers: an empty list; a nested class of numbers drops out too.
    TransferCommandList list;
    TransferCommandTable remapTable;
    TransferCommandTable* previous = GetTransferCommandTable(kBackEndReferenceRemap);
    // The remapping rows come with their back end: borrow the streamed reader's functions to see the shape.
    FillBlockReadCommandTable(remapTable);
    SetTransferCommandTable(kBackEndReferenceRemap, &remapTable);
    EXPECT_EQ(ShapeOf(brenic::ClassOf<NumbersOnly>(), kCommandListKeyReferencesOnlyRemap), "");
    EXPECT_EQ(ShapeOf(brenic::ClassOf<References>(), kCommandListKeyReferencesOnlyRemap), "asset [assets]");
    // Styles hold references: their fields stay, the numbers beside them go.
    EXPECT_EQ(ShapeOf(brenic::ClassOf<Styles>(), kCommandListKeyReferencesOnlyRemap),
              "style unset [styles] [styleList]");
    const std::string shape = ShapeOf(brenic::ClassOf<AllRows>(), kCommandListKeyReferencesOnlyRemap);
    // A nested class with callbacks keeps them, one of numbers only drops out, and the option does not
    // apply to fixed-size buffers.
    EXPECT_EQ(shape, "before {node 2} before after [{nodes 2}] before after [{nodeList 2}] before after "
                     "{outer 2} {inner 1} fixed buffer asset [assets] after");
    SetTransferCommandTable(kBackEndReferenceRemap, previous);
}

TEST(CommandListBuild, ACompositionCycleStopsAtTheDepthLimitWithOneWarning)
{
    LogCapture log;
    TransferCommandList list;
    ASSERT_TRUE(BuildCommandListOfClass(kBackEndBlockRead, brenic::ClassOf<CycleScript>(), list));
    // Fields at depths 0 to 7 nest; the field at depth 8 gets nothing.
    EXPECT_EQ(Shape(list, kBackEndBlockRead), "{start 7} {b 6} {a 5} {b 4} {a 3} {b 2} {a 1} {b 0}");
    EXPECT_TRUE(list.depthLimitReported);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "Serialization depth limit 7 exceeded at 'SerializationTests::CycleB.a'. There may be an object "
              "composition cycle in one or more of your serialized classes.\n\nSerialization hierarchy:\n"
              "8: SerializationTests::CycleB.a\n7: SerializationTests::CycleA.b\n6: SerializationTests::CycleB.a\n"
              "5: SerializationTests::CycleA.b\n4: SerializationTests::CycleB.a\n3: SerializationTests::CycleA.b\n"
              "2: SerializationTests::CycleB.a\n1: SerializationTests::CycleA.b\n"
              "0: SerializationTests::CycleScript.start\n");
    EXPECT_EQ(entries[0].mode & kLogModeWarning, kLogModeWarning);

    // One warning per cache although two of its lists reach the limit.
    log.Clear();
    CommandListCache* cache = CreateCommandListCache(brenic::ClassOf<CycleScript>());
    EXPECT_EQ(CountContaining(log, "Serialization depth limit"), 1);
    EXPECT_TRUE(cache->depthLimitReported);
    DestroyCommandListCache(cache);
}

TEST(CommandListCache, HoldsTheBuiltInKeysAndTheRegisteredBuilders)
{
    static int builderCalls = 0;
    static const CommandListBuilder builder = [](ScriptingClassPtr klass, CommandListCache& cache, bool* depth)
    {
        ++builderCalls;
        BuildCommandListForKey(kBackEndBlockReadSwapped, klass, cache, depth);
    };
    RegisterCommandListBuilder(builder);
    RegisterCommandListBuilder(builder);
    CommandListCache* cache = CreateCommandListCache(brenic::ClassOf<TwoBools>());
    UnregisterCommandListBuilder(builder);
    EXPECT_EQ(builderCalls, 1) << "a builder is registered once";
    ASSERT_EQ(cache->count, 6);
    const CommandListKey keys[] = {1, 3, 6, 263, 5, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cache->slots[i].key, keys[i]);
    EXPECT_EQ(FindCommandList(*cache, kBackEndBlockRead)->commands.size(), 2u);
    EXPECT_EQ(FindCommandList(*cache, kBackEndReferenceRemap), nullptr);
    DestroyCommandListCache(cache);
    EXPECT_EQ(GetCachedCommandList(nullptr, kBackEndBlockRead), nullptr);
}

TEST(CommandListCache, TwoThreadsAskingForTheFirstListEndWithOneCache)
{
    for (int round = 0; round < 20; ++round)
    {
        MonoScriptCache* scriptCache = AcquireScriptCache(brenic::ClassOf<AllRows>(), nullptr, 0);
        ASSERT_NE(scriptCache, nullptr);
        // A fresh cache for each round: clear what an earlier round installed.
        if (void* old = scriptCache->commandLists.exchange(nullptr))
            DestroyCommandListCache(static_cast<CommandListCache*>(old));
        const TransferCommandList* seen[2] = {};
        std::thread other(
            [&]
            {
                brenic::AttachCurrentThread();
                seen[1] = GetCachedCommandList(scriptCache, kBackEndBlockWrite);
                brenic::DetachCurrentThread();
            });
        seen[0] = GetCachedCommandList(scriptCache, kBackEndBlockWrite);
        other.join();
        EXPECT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(GetCachedCommandList(scriptCache, kBackEndBlockWrite), seen[0]);
        scriptCache->Release();
    }
}

TEST(CommandTables, EveryRowIsRegisteredUnlessItsManagedClassHasAnotherSize)
{
    static const TransferCommandFunction nothing = [](const CommandFieldInfo&, CommandContext&) {};
    TransferCommandTableFunctions functions = {};
    for (TransferCommandRowFunctions& row : functions.rows)
        row = {nothing, nothing, nullptr, 0};
    TransferCommandTable table;
    FillTransferCommandTable(table, functions);
    EXPECT_EQ(table.entries.size(), static_cast<size_t>(kTransferCommandRowCount));
    EXPECT_EQ(table.entries[1].metaFlags, kScriptMetaBoolean);
    EXPECT_EQ(table.entries[12].metaFlags, kScriptMetaCharacter);
    EXPECT_EQ(table.objectReferenceEntry.holdsReferences, 1);
    // The style row, last, is the one value row that holds references.
    EXPECT_EQ(table.entries.back().klass, brenic::ClassOf<S::GUIStyle>());
    for (size_t i = 0; i < table.entries.size(); ++i)
        EXPECT_EQ(table.entries[i].holdsReferences, i + 1 == table.entries.size() ? 1 : 0) << i;

    // Without the immediate-mode GUI module there is no style row.
    SetIIMGUI(nullptr);
    FillTransferCommandTable(table, functions);
    SetIIMGUI(&GetStandInIMGUI());
    EXPECT_EQ(table.entries.size(), static_cast<size_t>(kTransferCommandRowCount - 1));
    for (const TransferCommandTableEntry& entry : table.entries)
        EXPECT_NE(entry.klass, brenic::ClassOf<S::GUIStyle>());

    // A value class smaller than the row's value would be written past its end.
    functions.rows[4].inPlaceSize = 12;
    functions.rows[5].inPlaceSize = 12;
    FillTransferCommandTable(table, functions);
    EXPECT_EQ(table.entries.size(), static_cast<size_t>(kTransferCommandRowCount - 1));
    for (const TransferCommandTableEntry& entry : table.entries)
        EXPECT_NE(entry.klass, brenic::ClassOf<S::Vector2>());
}
