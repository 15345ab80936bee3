/*
 * Drives the kit through its public calls and checks what comes out. The graph cases use a fixture
 * that registers a memory sink as the output driver, so one update on the test thread mixes one
 * 16-frame block, and the test units' arithmetic shows in the samples how the graph is wired. The
 * last two cases have blocks mixed on the kit's own thread instead, so they poll with a time limit
 * and share state through atomics. Drivers, armed failures and queued sound live outside a system,
 * so tests clear what they depend on.
 */
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

using namespace audiokit;

namespace
{
// A unit that writes a constant into every sample, ignoring its input.
Result WriteConstant(DSPState* state, float*, float* out, unsigned length, int, int outChannels)
{
    // The user data is the address of the caller's float, read again for each block, so the float
    // must outlive the mixing.
    void* data = nullptr;
    state->instance->getUserData(&data);
    const float value = *static_cast<float*>(data);
    for (unsigned i = 0; i < length * static_cast<unsigned>(outChannels); ++i)
        out[i] = value;
    return kOK;
}

// A unit that records its place in the block's processing order and scales its input.
int s_Order[8];
int s_OrderCount;
Result RecordAndDouble(DSPState* state, float* in, float* out, unsigned length, int, int outChannels)
{
    // Here the pointer value is itself the unit's id, not an address, and must not be
    // dereferenced.
    void* data = nullptr;
    state->instance->getUserData(&data);
    // The modulo keeps the write inside the array, while the counter goes on past 8 and still
    // tells how many calls were made.
    s_Order[s_OrderCount++ % 8] = static_cast<int>(reinterpret_cast<intptr_t>(data));
    // The added 1 makes a run visible even on silence: 0 in gives 1 out. Two of these units give
    // the same sample in either order, so order has to be read from s_Order.
    for (unsigned i = 0; i < length * static_cast<unsigned>(outChannels); ++i)
        out[i] = in[i] * 2.0f + 1.0f;
    return kOK;
}

// A system on a memory sink: each update mixes one block into it.
class KitGraph : public ::testing::Test
{
protected:
    // The old drivers go first so that the memory driver is the one init finds at index 0, and it
    // has to be registered before init opens an output.
    void SetUp() override
    {
        audiokit::testing::ClearFailures();
        UnregisterAllOutputDrivers();
        DriverRecord driver = {};
        std::snprintf(driver.name, sizeof(driver.name), "memory");
        driver.speakerMode = 2;
        driver.sink = m_Sink.Sink();
        m_Driver = RegisterOutputDriver(driver);
        ASSERT_EQ(System_Create(&m_System), kOK);
        // Blocks are 16 frames long; Mix and the clock case count on that number.
        ASSERT_EQ(m_System->setDSPBufferSize(16, 4), kOK);
        ASSERT_EQ(m_System->init(32, 0, nullptr), kOK);
        ASSERT_EQ(m_System->getMasterChannelGroup(&m_Master), kOK);
        // Starts the sink's stream: nothing mixed yet.
        ASSERT_EQ(m_System->update(), kOK);
        ASSERT_EQ(m_Sink.FrameCount(), 0u);
    }
    void TearDown() override
    {
        // A failed assertion in SetUp skips the test body but not TearDown, so the system may
        // still be null here. It is released before the driver whose sink it writes to is
        // unregistered.
        if (m_System != nullptr)
            m_System->release();
        UnregisterOutputDriver(m_Driver);
    }

    DSP* Constant(float* value)
    {
        DSPDescription description = {};
        std::snprintf(description.name, sizeof(description.name), "constant");
        description.read = &WriteConstant;
        description.userData = value;
        DSP* dsp = nullptr;
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one. On failure the caller gets the null pointer.
        EXPECT_EQ(m_System->createDSP(&description, &dsp), kOK);
        return dsp;
    }
    DSP* Doubler(int id)
    {
        DSPDescription description = {};
        std::snprintf(description.name, sizeof(description.name), "doubler %d", id);
        description.read = &RecordAndDouble;
        description.userData = reinterpret_cast<void*>(static_cast<intptr_t>(id));
        DSP* dsp = nullptr;
        EXPECT_EQ(m_System->createDSP(&description, &dsp), kOK);
        return dsp;
    }
    // The first sample of the next block.
    float Mix()
    {
        // Emptying the sink first makes sample 0 belong to the block mixed by this update and not
        // to an earlier one.
        m_Sink.Clear();
        EXPECT_EQ(m_System->update(), kOK);
        EXPECT_EQ(m_Sink.FrameCount(), 16u);
        // If nothing was mixed the result is a number no test expects, so the caller's comparison
        // fails instead of reading an empty buffer.
        return m_Sink.FrameCount() > 0 ? m_Sink.Samples()[0] : -1000.0f;
    }

    MemorySink m_Sink;
    int m_Driver = -1;
    System* m_System = nullptr;
    ChannelGroup* m_Master = nullptr;
};
} // namespace

TEST(AudioKitResults, EveryCodeHasItsOwnTextAndLargerOnesAreUnknown)
{
    EXPECT_STREQ(ErrorString(0), "No errors.");
    EXPECT_STREQ(ErrorString(36), "An invalid object handle was used. ");
    std::set<std::string> texts;
    for (int code = 0; code < kResultCount; ++code)
    {
        // Has to stop the test on null, because the next line builds a std::string from the
        // pointer.
        ASSERT_NE(ErrorString(code), nullptr);
        EXPECT_NE(std::string(ErrorString(code)), "Unknown error.") << code;
        texts.insert(ErrorString(code));
    }
    // The set drops duplicates, so its size reaches the number of codes only if no two codes share
    // a text.
    EXPECT_EQ(texts.size(), static_cast<size_t>(kResultCount));
    EXPECT_STREQ(ErrorString(96), "Unknown error.");
    EXPECT_STREQ(ErrorString(-1), "Unknown error.");
}

TEST(AudioKitResults, DebugLevelAndUnknownUnitTypesAreUnsupported)
{
    unsigned level = 0;
    EXPECT_EQ(Debug_GetLevel(&level), kErrUnsupported);
    EXPECT_EQ(Debug_SetLevel(0x09000000), kErrUnsupported);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSPByType(static_cast<DSPType>(2), &dsp), kErrUnsupported);
    EXPECT_EQ(dsp, nullptr);
    // The system has been created but not initialised, which is enough for making units.
    EXPECT_EQ(system->createDSPByType(kDSPTypeMixer, &dsp), kOK);
    ASSERT_NE(dsp, nullptr);
    dsp->release();
    system->release();
}

TEST_F(KitGraph, TheSinkGetsTheFormatAndTheClockCountsTheFramesMixed)
{
    EXPECT_EQ(m_Sink.Channels(), 2);
    EXPECT_EQ(m_Sink.SampleRate(), 48000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Mix(), 0.0f);
    // high starts at 1 so that the zero expected below must have been written by the call. Three
    // blocks of 16 frames give 48; the update in SetUp mixed nothing and so adds nothing.
    unsigned high = 1, low = 0;
    ASSERT_EQ(m_System->getDSPClock(&high, &low), kOK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 48u);
}

// Units added to a group process in the order added, below the head; the head's input 0 is the newest.
TEST_F(KitGraph, AddedUnitsProcessInTheOrderAddedAndTheNewestInputComesFirst)
{
    float one = 1.0f;
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("group", &group), kOK);
    DSP* head = nullptr;
    ASSERT_EQ(group->getDSPHead(&head), kOK);
    DSP* source = Constant(&one);
    // The source is attached before the doublers, so each addDSP slips its unit between the head
    // and what fed it: head, first, source, and then head, second, first, source.
    ASSERT_EQ(head->addInput(source, nullptr), kOK);
    DSP* first = Doubler(1);
    DSP* second = Doubler(2);
    ASSERT_EQ(group->addDSP(first, nullptr), kOK);
    ASSERT_EQ(group->addDSP(second, nullptr), kOK);
    DSP* input = nullptr;
    ASSERT_EQ(head->getInput(0, &input, nullptr), kOK);
    EXPECT_EQ(input, second);

    // The counter is shared by the tests of this process, so it is reset just before the block to
    // be observed.
    s_OrderCount = 0;
    // (1 * 2 + 1) * 2 + 1
    EXPECT_EQ(Mix(), 7.0f);
    // Two calls in one block mean each doubler ran once. The group was never added to the master
    // by hand, yet its sound arrives there.
    ASSERT_EQ(s_OrderCount, 2);
    EXPECT_EQ(s_Order[0], 1);
    EXPECT_EQ(s_Order[1], 2);

    // A newer sub-group becomes input 0 of the master's chain.
    ChannelGroup* other = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("other", &other), kOK);
    DSP* masterHead = nullptr;
    DSP* otherHead = nullptr;
    ASSERT_EQ(m_Master->getDSPHead(&masterHead), kOK);
    ASSERT_EQ(other->getDSPHead(&otherHead), kOK);
    ASSERT_EQ(masterHead->getInput(0, &input, nullptr), kOK);
    // No addGroup was needed: a group is connected to the master's head when it is created.
    EXPECT_EQ(input, otherHead);
}

TEST_F(KitGraph, BypassPassesThroughInactiveSilencesAndPullsNothingAndMixScales)
{
    float two = 2.0f;
    DSP* masterHead = nullptr;
    ASSERT_EQ(m_Master->getDSPHead(&masterHead), kOK);
    DSP* source = Constant(&two);
    DSPConnection* connection = nullptr;
    ASSERT_EQ(masterHead->addInput(source, &connection), kOK);
    DSP* doubler = Doubler(3);
    ASSERT_EQ(m_Master->addDSP(doubler, nullptr), kOK);
    // The source's 2 goes through the doubler: 2 * 2 + 1.
    EXPECT_EQ(Mix(), 5.0f);

    ASSERT_EQ(doubler->setBypass(true), kOK);
    EXPECT_EQ(Mix(), 2.0f);
    ASSERT_EQ(doubler->setBypass(false), kOK);

    // This connection was made to the head, but addDSP has since put the doubler in between. It
    // still scales the source on its way into the doubler: 2 * 0.25 is 0.5. Scaling after the
    // doubler would give 5 * 0.25, or 1.25.
    ASSERT_EQ(connection->setMix(0.25f), kOK);
    EXPECT_EQ(Mix(), 2.0f); // 0.5 * 2 + 1
    ASSERT_EQ(connection->setMix(1.0f), kOK);

    s_OrderCount = 0;
    // Unlike bypass, which let the 2 through, an inactive unit yields silence, and the zero count
    // shows its callback isn't even called.
    ASSERT_EQ(doubler->setActive(false), kOK);
    EXPECT_EQ(Mix(), 0.0f);
    EXPECT_EQ(s_OrderCount, 0);
}

TEST_F(KitGraph, RemoveReconnectsTheInputsToTheOutputs)
{
    float three = 3.0f;
    DSP* masterHead = nullptr;
    ASSERT_EQ(m_Master->getDSPHead(&masterHead), kOK);
    DSP* doubler = Doubler(4);
    ASSERT_EQ(m_Master->addDSP(doubler, nullptr), kOK);
    DSP* source = Constant(&three);
    ASSERT_EQ(doubler->addInput(source, nullptr), kOK);
    // 3 * 2 + 1, which proves the doubler is in the path before it is taken out.
    EXPECT_EQ(Mix(), 7.0f);
    ASSERT_EQ(doubler->remove(), kOK);
    // Starts at -1 so that a call that wrote nothing can't pass for a count of zero.
    int count = -1;
    ASSERT_EQ(doubler->getNumInputs(&count), kOK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(doubler->getNumOutputs(&count), kOK);
    EXPECT_EQ(count, 0);
    // The source's bare 3 arrives: its connection now leads straight to the master's head, while
    // the removed unit keeps no links.
    EXPECT_EQ(Mix(), 3.0f);
    DSP* input = nullptr;
    ASSERT_EQ(masterHead->getInput(0, &input, nullptr), kOK);
    EXPECT_EQ(input, source);
}

// A unit added to a group whose head has more inputs than a unit starts with room for takes them all.
TEST_F(KitGraph, AnAddedUnitTakesOverEveryInputOfTheHead)
{
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("many", &group), kOK);
    ASSERT_EQ(m_Master->addGroup(group), kOK);
    DSP* head = nullptr;
    ASSERT_EQ(group->getDSPHead(&head), kOK);
    // One float serves all nine sources, and it lives until the last block is mixed.
    float one = 1.0f;
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(head->addInput(Constant(&one), nullptr), kOK);
    DSP* doubler = Doubler(9);
    ASSERT_EQ(group->addDSP(doubler, nullptr), kOK);
    int count = -1;
    ASSERT_EQ(doubler->getNumInputs(&count), kOK);
    EXPECT_EQ(count, 9);
    ASSERT_EQ(head->getNumInputs(&count), kOK);
    // The head keeps a single input, the doubler, which now carries the nine sources.
    EXPECT_EQ(count, 1);
    // Inputs are summed before the unit runs, so nine ones give 19. Losing one of them would give
    // 17.
    EXPECT_EQ(Mix(), 2.0f * 9.0f + 1.0f);
}

TEST_F(KitGraph, TheNextCallOfAKindAnswersTheChosenCodeOnce)
{
    // Arms a single failure for this kind of call; SetUp clears such failures so that none leaks
    // in from another test.
    audiokit::testing::FailNextCall(audiokit::testing::kCallCreateChannelGroup, kErrMemory);
    ChannelGroup* group = nullptr;
    EXPECT_EQ(m_System->createChannelGroup("a", &group), kErrMemory);
    EXPECT_EQ(group, nullptr);
    // The same call now succeeds, so the failure was used up by the first one.
    EXPECT_EQ(m_System->createChannelGroup("a", &group), kOK);
    EXPECT_NE(group, nullptr);
}

// Sound queued beside the mix (a clip's own sound) is added into the block every output takes, not the WAV
// file's alone: a sound device's sink gets it too, at the device's rate, and once taken it is gone.
TEST_F(KitGraph, QueuedDeviceSoundIsAddedIntoTheBlockOfAnyOutput)
{
    int sampleRate = 0;
    // Queueing at the kit's own rate makes one queued frame one mixed frame, so the 32 frames
    // cover exactly two blocks.
    ASSERT_EQ(m_System->getSoftwareFormat(&sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr), kOK);
    float left[32], right[32];
    for (int i = 0; i < 32; ++i)
    {
        left[i] = 0.25f;
        right[i] = -0.5f;
    }
    const float* planes[2] = {left, right};
    QueueDeviceSound(planes, 32, 2, sampleRate);
    m_Sink.Clear();
    ASSERT_EQ(m_System->update(), kOK);
    ASSERT_EQ(m_Sink.FrameCount(), 16u);
    for (int f = 0; f < 16; ++f)
    {
        // Sound is queued as one plane per channel but reaches the sink interleaved: frame f has
        // its left sample at 2f and its right at 2f + 1.
        EXPECT_FLOAT_EQ(m_Sink.Samples()[f * 2], 0.25f) << f;
        EXPECT_FLOAT_EQ(m_Sink.Samples()[f * 2 + 1], -0.5f) << f;
    }
    // One block took 16 of the 32 frames. Without this call the next block would still carry 0.25
    // on the left.
    ClearDeviceSound();
    EXPECT_EQ(Mix(), 0.0f) << "nothing left once cleared";
}

TEST(AudioKitOutputs, ARefusedSinkFailsInitWith60AndDriversComeAndGo)
{
    UnregisterAllOutputDrivers();
    DriverRecord driver = {};
    driver.speakerMode = 1;
    driver.sink.open = [](void*, int, int) { return false; };
    const int id = RegisterOutputDriver(driver);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    int count = 0;
    // Drivers can be counted and queried before init.
    ASSERT_EQ(system->getNumDrivers(&count), kOK);
    EXPECT_EQ(count, 1);
    int mode = 0;
    ASSERT_EQ(system->getDriverCaps(0, nullptr, nullptr, nullptr, &mode), kOK);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(system->init(32, 0, nullptr), kErrOutputInit);
    // The system already exists when the driver goes, and its count still drops to 0, so it
    // doesn't keep the list it had at creation.
    UnregisterOutputDriver(id);
    ASSERT_EQ(system->getNumDrivers(&count), kOK);
    EXPECT_EQ(count, 0);
    system->release();
}

// Without drivers the kit mixes on its own thread at the platform clock's pace; closing joins it.
TEST(AudioKitNoSound, TheMixerThreadAdvancesTheClockUntilClosed)
{
    UnregisterAllOutputDrivers();
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    ASSERT_EQ(system->setDSPBufferSize(64, 4), kOK);
    ASSERT_EQ(system->init(32, 0, nullptr), kOK);
    unsigned high = 0, low = 0;
    // Waits for the mixer thread's first block; the bound only keeps a broken kit from hanging the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (low == 0 && std::chrono::steady_clock::now() < giveUp)
    {
        std::this_thread::yield();
        // The clock is read here while the mixer thread advances it.
        system->getDSPClock(&high, &low);
    }
    EXPECT_GT(low, 0u);
    // The clock moves by whole blocks of 64 frames, so a reading between two blocks never shows
    // part of one.
    EXPECT_EQ(low % 64u, 0u);
    ASSERT_EQ(system->close(), kOK);
    system->getDSPClock(&high, &low);
    // Taken after close has joined the thread, so a later change could only come from the update
    // below.
    const unsigned closedAt = low;
    // update on a closed system mixes nothing.
    EXPECT_EQ(system->update(), kErrNotReady);
    system->getDSPClock(&high, &low);
    EXPECT_EQ(low, closedAt);
    system->release();
}

namespace
{
// A device's buffer as a real-time sink sees it: room for so many blocks, each write uses one.
struct RoomySink
{
    // These are atomic because the mixer thread changes them while the test thread reads them and
    // adds room.
    std::atomic<int> room{0};
    std::atomic<unsigned> framesWritten{0};
    std::atomic<int> wrongSizes{0};

    static bool Open(void*, int, int) { return true; }
    static void Write(void* context, const float*, unsigned frames, int)
    {
        RoomySink& sink = *static_cast<RoomySink*>(context);
        sink.framesWritten += frames;
        sink.room -= 1;
    }
    static bool Close(void*) { return true; }
    static bool HasRoom(void* context, unsigned frames)
    {
        RoomySink& sink = *static_cast<RoomySink*>(context);
        // Counted here on the mixer thread and checked by the test once the system is closed.
        if (frames != 64)
            ++sink.wrongSizes;
        return sink.room.load() > 0;
    }
};

bool WaitForFrames(const RoomySink& sink, unsigned frames)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sink.framesWritten.load() < frames && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reads the count again, so running out of time gives false unless the frames arrived at the
    // last moment.
    return sink.framesWritten.load() >= frames;
}
} // namespace

// A real-time sink is fed by the kit's mixer thread whenever it has room for a block, never by update.
TEST(AudioKitNoSound, ARealTimeSinkIsFedByTheMixerThreadWhileItHasRoom)
{
    UnregisterAllOutputDrivers();
    RoomySink sink;
    // Set before init, because mixing may begin as soon as the sink is open. Three blocks of 64
    // frames are 192.
    sink.room = 3;
    DriverRecord driver = {};
    std::snprintf(driver.name, sizeof(driver.name), "device");
    driver.speakerMode = 2;
    driver.sink =
        OutputSink{&RoomySink::Open, &RoomySink::Write, &RoomySink::Close, &sink, &RoomySink::HasRoom};
    const int id = RegisterOutputDriver(driver);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    ASSERT_EQ(system->setDSPBufferSize(64, 4), kOK);
    ASSERT_EQ(system->init(32, 0, nullptr), kOK);
    ASSERT_TRUE(WaitForFrames(sink, 3 * 64));
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(system->update(), kOK);
    // Gives the mixer thread time to write a fourth block if it ignored the lack of room.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sink.framesWritten.load(), 3u * 64u) << "no room, no block; updates mix nothing themselves";
    // Two more blocks fit, so the total rises from 192 to 320 frames with no update called.
    sink.room += 2;
    EXPECT_TRUE(WaitForFrames(sink, 5 * 64));
    EXPECT_EQ(system->close(), kOK);
    const unsigned closed = sink.framesWritten.load();
    // There is room again after close, so a thread still running would use it during the sleep and
    // change the count.
    sink.room += 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sink.framesWritten.load(), closed) << "a closed system mixes no more";
    EXPECT_EQ(sink.wrongSizes.load(), 0);
    system->release();
    UnregisterOutputDriver(id);
}
