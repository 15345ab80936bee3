/*
 * Tests the interfaces offered to native plugins: a GUID-keyed registry, the graphics interface
 * published in it, and the lists of rendering and shader compiler extensions. Callbacks write into
 * shared statics that the tests clear and then compare. Registry, callback list, event id counter
 * and extension lists are process-wide, so tests either put back what they changed or run in a
 * child process that reports through its exit code. The graphics tests need the registry to be
 * initialised, and the lifetime test therefore initialises it again after its cleanup.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Plugins/PluginInterfaceRegistry.h"
#include "Runtime/Core/Plugins/RenderingExtensionPlugins.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Supplies distinct addresses to publish as interfaces; the values are never read.
int s_Markers[4];
std::vector<int32_t> s_Events;
// The three recorders add 0, 100 and 200 to the code, so the recorded numbers tell who was called
// and in which order.
void RecordEvent(int32_t code)
{
    s_Events.push_back(code);
}
void OtherEvent(int32_t code)
{
    s_Events.push_back(100 + code);
}
void ThirdEvent(int32_t code)
{
    s_Events.push_back(200 + code);
}

// Fetches the interface by its GUID from the table; the cast from void* relies on the object
// published under that GUID being of this type.
PluginGraphicsInterface& Graphics()
{
    void* found = GetPluginInterfaceTable()->LookupInterfaceByHalves(PLUGIN_GRAPHICS_INTERFACE_GUID_HIGH,
                                                                     PLUGIN_GRAPHICS_INTERFACE_GUID_LOW);
    EXPECT_NE(found, nullptr);
    return *static_cast<PluginGraphicsInterface*>(found);
}
} // namespace

TEST(PluginInterfaceRegistry, LookupsByReferenceAndByHalvesAgreeAndTheFirstAdditionStays)
{
    // Additions outlast this test, so the GUIDs used here must differ from those in the other
    // tests.
    PluginInterfaceTable& table = *GetPluginInterfaceTable();
    const PluginInterfaceGUID unknown = {0x1234, 0x5678};
    EXPECT_EQ(table.LookupInterface(&unknown), nullptr);
    EXPECT_EQ(table.LookupInterfaceByHalves(0x1234, 0x5678), nullptr);

    // Differing only in the low half; the high half's top bit orders after the others.
    const PluginInterfaceGUID a = {0xA0, 1}, b = {0xA0, 2}, top = {0x8000000000000000ull, 1};
    table.AddInterface(&a, &s_Markers[0]);
    table.AddInterfaceByHalves(b.high, b.low, &s_Markers[1]);
    table.AddInterface(&top, &s_Markers[2]);
    EXPECT_EQ(table.LookupInterface(&a), &s_Markers[0]);
    EXPECT_EQ(table.LookupInterfaceByHalves(0xA0, 1), &s_Markers[0]);
    EXPECT_EQ(table.LookupInterface(&b), &s_Markers[1]);
    EXPECT_EQ(table.LookupInterfaceByHalves(top.high, top.low), &s_Markers[2]);
    // The halves compare as unsigned: taken as signed, the top bit would make this value negative
    // and sort it before 0xA0.
    EXPECT_TRUE(a < top);
    EXPECT_FALSE(top < a);
    EXPECT_TRUE(a < b);

    // A second publication changes nothing, with another pointer or with null; a null first one stays too.
    table.AddInterface(&a, &s_Markers[3]);
    table.AddInterfaceByHalves(a.high, a.low, nullptr);
    EXPECT_EQ(table.LookupInterface(&a), &s_Markers[0]);
    const PluginInterfaceGUID nullFirst = {0xB0, 0xB0};
    table.AddInterface(&nullFirst, nullptr);
    table.AddInterface(&nullFirst, &s_Markers[3]);
    // A null entry still occupies its GUID, which is why the later non-null addition was refused.
    EXPECT_EQ(table.LookupInterface(&nullFirst), nullptr);

    // The graphics interface is the registry's own.
    const PluginInterfaceGUID graphics = {PLUGIN_GRAPHICS_INTERFACE_GUID_HIGH,
                                          PLUGIN_GRAPHICS_INTERFACE_GUID_LOW};
    EXPECT_NE(table.LookupInterface(&graphics), nullptr);
    EXPECT_EQ(GetPluginInterfaceRegistry()->LookupInterface(graphics), table.LookupInterface(&graphics));
}

TEST(PluginInterfaceRegistry, RecordsRegisterInTheirOrderAndLiveBetweenInitialisationAndCleanup)
{
    // A separate table of records, but its functions act on the process's one registry.
    RuntimeInitializeAndCleanupTable table{};
    RegisterPluginInterfaceRecords(table);
    // Fatal on mismatch, because the loop below reads five records by index.
    ASSERT_EQ(table.GetCount(), 5);
    // The record with order -1 must precede those with order 0, and the publication is expected
    // right after it.
    const int orders[] = {-1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(table.GetRecord(i).order, orders[i]) << i;
        EXPECT_NE(table.GetRecord(i).initialize, nullptr) << i;
        EXPECT_EQ(table.GetRecord(i).cleanup == nullptr, i == 1) << "only the publication has no cleanup";
    }

    // The process's registry was made by the test program's start: a second initialisation of the same
    // records makes nothing new and keeps what was published.
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    PlimoShaderCompilerExtPluginConfigure* configure = GetShaderCompilerExtPluginConfigure();
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(configure, nullptr);
    const PluginInterfaceGUID kept = {0xC0, 0xC0};
    GetPluginInterfaceTable()->AddInterface(&kept, &s_Markers[0]);
    table.ExecuteInitializations();
    EXPECT_EQ(GetPluginInterfaceRegistry(), registry);
    EXPECT_EQ(GetShaderCompilerExtPluginConfigure(), configure);
    EXPECT_EQ(GetPluginInterfaceTable()->LookupInterface(&kept), &s_Markers[0]);

    // After cleanup lookups find nothing and additions are dropped; a new initialisation starts empty
    // with the graphics interface published again.
    table.ExecuteCleanup();
    EXPECT_EQ(GetPluginInterfaceRegistry(), nullptr);
    EXPECT_EQ(GetShaderCompilerExtPluginConfigure(), nullptr);
    EXPECT_EQ(GetPluginInterfaceTable()->LookupInterface(&kept), nullptr);
    // The table itself can still be called without a registry; the lookup after the new
    // initialisation shows that this addition was not kept for later.
    GetPluginInterfaceTable()->AddInterface(&kept, &s_Markers[1]);
    RuntimeInitializeAndCleanupTable again{};
    RegisterPluginInterfaceRecords(again);
    // Besides being checked, this puts the registry back for later tests that fetch the graphics
    // interface.
    again.ExecuteInitializations();
    EXPECT_EQ(GetPluginInterfaceTable()->LookupInterface(&kept), nullptr);
    EXPECT_NE(GetPluginInterfaceTable()->LookupInterfaceByHalves(PLUGIN_GRAPHICS_INTERFACE_GUID_HIGH,
                                                                 PLUGIN_GRAPHICS_INTERFACE_GUID_LOW),
              nullptr);
    EXPECT_NE(GetShaderCompilerExtPluginConfigure(), nullptr);
}

TEST(PluginGraphicsInterface, RendererEventIdsAndDeviceEventCallbacks)
{
    PluginGraphicsInterface& graphics = Graphics();
    // The active renderer is global, so its value is saved here and put back below.
    const int32_t before = GetPluginActiveRenderer();
    SetPluginActiveRenderer(4);
    EXPECT_EQ(graphics.GetActiveRenderer(), 4);
    SetPluginActiveRenderer(16);
    EXPECT_EQ(graphics.GetActiveRenderer(), 16);
    SetPluginActiveRenderer(before);

    // Counter starts at 7 in a fresh process; each allocation returns the new value.
    const int32_t first = graphics.AllocatePluginEventIds(1);
    // Asking for 0 ids leaves the counter alone and so reads its current value; asking for 5 moves
    // it on by 5.
    EXPECT_EQ(graphics.AllocatePluginEventIds(0), first);
    EXPECT_EQ(graphics.AllocatePluginEventIds(5), first + 5);

    CallbackList<int>& list = EngineCallbackHub::Get().graphicsDeviceEvent;
    // Other subscribers may already be present, so counts are compared with this one rather than
    // with 0.
    const unsigned start = list.GetCount();
    s_Events.clear();
    // Removing what was never added changes nothing.
    graphics.RemoveDeviceEventCallback(&RecordEvent);
    EXPECT_EQ(list.GetCount(), start);
    graphics.AddDeviceEventCallback(&RecordEvent);
    graphics.AddDeviceEventCallback(&OtherEvent);
    graphics.AddDeviceEventCallback(&ThirdEvent);
    graphics.RemoveDeviceEventCallback(&RecordEvent);
    // Had the removed recorder still been listed, a plain 0 would appear among the events.
    list.Invoke(0);
    EXPECT_EQ(s_Events, (std::vector<int32_t>{100, 200})) << "the other two stay in their order";
    graphics.RemoveDeviceEventCallback(&OtherEvent);
    graphics.RemoveDeviceEventCallback(&ThirdEvent);
    EXPECT_EQ(list.GetCount(), start);

    // The 65th entry is taken, the 66th refused with the message.
    LogCapture log;
    // The same function may be added repeatedly, and each addition takes an entry.
    while (list.GetCount() < 64)
        graphics.AddDeviceEventCallback(&OtherEvent);
    graphics.AddDeviceEventCallback(&RecordEvent);
    EXPECT_EQ(list.GetCount(), 65u);
    EXPECT_FALSE(log.Contains("Callback registration failed. Increase kMaxCallback."));
    graphics.AddDeviceEventCallback(&ThirdEvent);
    EXPECT_EQ(list.GetCount(), 65u);
    EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1);
    graphics.RemoveDeviceEventCallback(&RecordEvent);
    // The list outlives the test, so the fillers are removed down to the starting count.
    while (list.GetCount() > start)
        graphics.RemoveDeviceEventCallback(&OtherEvent);
    EXPECT_EQ(list.GetCount(), start);
}

TEST(PluginGraphicsInterface, TheFirstAllocationOfAProcessReturnsEight)
{
    // A process of its own, started afresh: the counter is process-wide.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The counter's starting 7 plus 1 gives 8. The child's result has to travel in its exit code,
    // as the parent sees nothing else of it.
    EXPECT_EXIT(
        {
            const int32_t id = Graphics().AllocatePluginEventIds(1);
            std::exit(id == 8 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace
{
// Lets a test tell a query that was asked and said no from one that was not asked.
int s_QueryCalls = 0;
bool AnswerTrue(int32_t)
{
    ++s_QueryCalls;
    return true;
}
bool AnswerFalse(int32_t)
{
    ++s_QueryCalls;
    return false;
}
void* s_LastEventData = nullptr;
void RecordExtensionEvent(int32_t event, void* data)
{
    s_Events.push_back(event);
    s_LastEventData = data;
}
// Index 200 lands in the last of four 64-bit words; any other name gets 3, in the first.
int KeywordIndexOf(const char* name)
{
    return std::strcmp(name, "HIGH_KEY") == 0 ? 200 : 3;
}

// Returns the number of failed checks, which becomes the child's exit code, so 0 means success. It
// fills lists and does not empty them, hence the separate process.
int RunFilledExtensionLists()
{
    AddRenderingExtensionPlugin({nullptr, &RecordExtensionEvent, &AnswerFalse});
    // An entry without callbacks must be skipped, both by queries and by events.
    AddRenderingExtensionPlugin({nullptr, nullptr, nullptr});
    AddRenderingExtensionPlugin({nullptr, nullptr, &AnswerTrue});
    int failures = 0;
    const struct
    {
        int mode;
        bool result;
        // Modes 0 to 2 ask both plugins that have a query, without stopping at the first answer.
        // Given one false and one true, mode 1 alone answers true. Mode 7 answers false without
        // asking.
        int calls;
    } cases[] = {{0, false, 2}, {1, true, 2}, {2, false, 2}, {7, false, 0}};
    for (const auto& c : cases)
    {
        s_QueryCalls = 0;
        failures += QueryRenderingExtensions(8, c.mode) != c.result;
        failures += s_QueryCalls != c.calls;
    }
    int eye = 1;
    SendRenderingExtensionEvent(1, &eye);
    // One of the three entries has an event callback, so one event is expected, carrying the
    // caller's own pointer. This needs the event list to have been cleared beforehand.
    failures += s_Events != std::vector<int32_t>{1} || s_LastEventData != &eye;

    AddShaderCompilerExtensionPlugin({{nullptr, nullptr}, 1u << 3, 0});
    AddShaderCompilerExtensionPlugin({{nullptr, nullptr}, 0, 1u << 4});
    // Bit numbers wrap at 32: 35 - 32 = 3, the bit set above. Bit 4 is set in the second mask
    // alone, so the first must deny it.
    failures += !AnyPluginFirstMaskHas(35) + AnyPluginFirstMaskHas(4);
    failures += !AnyPluginSecondMaskHas(4) + AnyPluginSecondMaskHas(3);

    PlimoShaderCompilerExtPluginConfigure& configure = *GetShaderCompilerExtPluginConfigure();
    configure.AddReservedKeyword("HIGH_KEY");
    // Without the keyword registry's function the name is ignored.
    failures += configure.GetReservedKeywords()[3] != 0;
    SetPluginKeywordIndexFunction(&KeywordIndexOf);
    // Null has to be stopped before the index function, which passes its argument straight to
    // strcmp.
    configure.AddReservedKeyword(nullptr);
    configure.AddReservedKeyword("HIGH_KEY");
    configure.AddToFirstMask(1);
    configure.AddToFirstMask(4);
    configure.AddToSecondMask(2);
    // Word 3 holds indices 192 to 255, so index 200 is bit 200 - 192 = 8.
    failures += configure.GetReservedKeywords()[3] != (uint64_t(1) << (200 - 192));
    // Additions accumulate: 1 and then 4 give 5.
    failures += configure.GetFirstMask() != 5 || configure.GetSecondMask() != 2;
    // Every bit but those of word 3 is set, so there must be no match; the second array has just
    // bit 200 and must match.
    const uint64_t other[4] = {~0ull, ~0ull, ~0ull, 0};
    const uint64_t same[4] = {0, 0, 0, uint64_t(1) << 8};
    failures += PluginsReserveAnyKeyword(other) + !PluginsReserveAnyKeyword(same);
    return failures;
}
} // namespace

TEST(RenderingExtensionPlugins, EmptyListsAnswerFalseAndEntriesAnswerByMode)
{
    s_Events.clear();
    for (int mode : {0, 1, 2, 3, -1})
        EXPECT_FALSE(QueryRenderingExtensions(8, mode)) << mode;
    SendRenderingExtensionEvent(1, nullptr);
    EXPECT_TRUE(s_Events.empty());
    const uint64_t all[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    EXPECT_FALSE(PluginsReserveAnyKeyword(all));
    EXPECT_FALSE(AnyPluginFirstMaskHas(3));
    EXPECT_FALSE(AnyPluginSecondMaskHas(3));

    // Filled lists, in a process of their own so that this process's empty lists are left as they are.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from its top, so there too the lists are empty and the events
    // cleared before the filling starts.
    EXPECT_EXIT(std::exit(RunFilledExtensionLists()), ::testing::ExitedWithCode(0), "");
}
