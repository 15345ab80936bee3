/*
 * Tests the nodes of a playable graph: how inputs and outputs are linked, how time advances and
 * how handles outlive their nodes. A link is stored on both sides, as a source in the consumer's
 * input and as the consumer in the source's output, so many checks look at both ends. Inputs and
 * outputs live in pooled blocks that are exchanged for larger ones as they fill. Destruction is
 * queued on the graph and carried out by a separate call. The last test works directly on the
 * shared block pool.
 */
#include "Runtime/Animation/Playables/ConnectionBlock.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Nodes, handles and connections of one graph; the director plays no part here.

namespace
{
class PlayableConnections : public testing::Test
{
protected:
    void TearDown() override { PlayableGraph::Destroy(m_Graph); }
    Playable* Make() { return m_Graph->CreatePlayable<Playable>(kPlayableKindGeneric); }
    // Deletes the playable as the graph's clean-up would.
    void DestroyNow(Playable* playable)
    {
        // This call just queues the playable; the next one deletes it. The pointer must not be
        // used afterwards, though a handle may still be asked whether it is valid.
        m_Graph->DestroyPlayable(playable->GetHandle());
        m_Graph->ProcessPendingDestruction();
    }

    PlayableGraph* m_Graph = PlayableGraph::Create();
    LogCapture m_Log;
};

TEST_F(PlayableConnections, AFreshPlayable)
{
    Playable* playable = Make();
    EXPECT_EQ(playable->GetInputCount(), 0);
    ASSERT_EQ(playable->GetOutputCount(), 1);
    EXPECT_EQ(playable->GetOutput(0).source, nullptr);
    EXPECT_EQ(playable->GetSpeed(), 1.0);
    EXPECT_EQ(playable->GetTime(), 0.0);
    EXPECT_EQ(playable->GetPlayState(), kPlayStatePlaying);
    // The largest double acts as no end, so a playable without a set duration does not finish in
    // practice.
    EXPECT_EQ(playable->GetDuration(), std::numeric_limits<double>::max());
    // All bits set, a value that no real frame counter reaches, marks a playable that has not yet
    // been processed.
    EXPECT_EQ(playable->GetLastFrame(), ~uint64_t(0));
    EXPECT_EQ(playable->GetFlags(), Playable::kFlagChanged);
    EXPECT_EQ(playable->GetWrapMode(), kWrapStopAtEnd);
    EXPECT_EQ(playable->GetConnectionLevel(), 0);
    EXPECT_EQ(playable->GetGraph(), m_Graph);
    EXPECT_EQ(m_Graph->GetPlayableCount(), 1u);
    EXPECT_NE(m_Graph->GetFlags() & PlayableGraph::kFlagTopologyDirty, 0);
}

TEST_F(PlayableConnections, AppendedInputsMoveToLargerBlocksIntact)
{
    Playable* mixer = Make();
    std::vector<Playable*> sources;
    // Level 0 holds 4 entries and grows when an append would fill it; level 4 doubles in place.
    const struct
    {
        int appends;
        // The level rises at the append that would fill the block: the fourth input moves from 4
        // entries to level 1 with 8, the eighth to level 2, and so on up to 64 entries at level 4.
        // The 70 inputs exceed that, but there is no higher level, so the block itself grows.
        int level;
    } steps[] = {{3, 0}, {4, 1}, {8, 2}, {16, 3}, {32, 4}, {70, 4}};
    for (const auto& step : steps)
    {
        while (mixer->GetInputCount() < step.appends)
        {
            sources.push_back(Make());
            // Port -1 means append a new input rather than use an existing one.
            ASSERT_TRUE(mixer->ConnectInput(sources.back(), -1));
            mixer->SetInputWeight(mixer->GetInputCount() - 1, 0.01f * static_cast<float>(mixer->GetInputCount()));
        }
        EXPECT_EQ(mixer->GetConnectionLevel(), step.level) << step.appends << " inputs";
        // All earlier entries are compared again after a growth step, since a move between blocks
        // could lose or reorder them.
        for (int i = 0; i < mixer->GetInputCount(); ++i)
        {
            EXPECT_EQ(mixer->GetInput(i).source, sources[static_cast<size_t>(i)]);
            EXPECT_FLOAT_EQ(mixer->GetInput(i).weight, 0.01f * static_cast<float>(i + 1));
        }
    }
}

TEST_F(PlayableConnections, InputCountsAndWeights)
{
    Playable* mixer = Make();
    Playable* source = Make();
    ASSERT_TRUE(mixer->SetInputCount(3));
    EXPECT_EQ(mixer->GetInputWeight(0), 0.0f);
    // New inputs start with weight 0, but disconnecting resets the weight to 1, even on an input
    // that held nothing.
    mixer->DisconnectInput(0);
    EXPECT_EQ(mixer->GetInputWeight(0), 1.0f);

    mixer->SetInputWeight(1, 0.25f);
    const struct
    {
        int index;
        float weight;
        float expected;
    } cases[] = {
        {1, -0.5f, 0.25f}, // negative: unchanged
        {1, 0.0f, 0.0f},
        {5, 0.5f, -1.0f}, // outside: nothing stored, -1 read
        {-1, 0.5f, -1.0f},
    };
    for (const auto& c : cases)
    {
        mixer->SetInputWeight(c.index, c.weight);
        EXPECT_EQ(mixer->GetInputWeight(c.index), c.expected) << c.index << " " << c.weight;
    }
    // NaN is stored, unlike a negative weight, which leaves the old value in place.
    mixer->SetInputWeight(2, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(mixer->GetInputWeight(2)));

    EXPECT_FALSE(mixer->SetInputCount(-1));
    EXPECT_EQ(mixer->GetInputCount(), 3);

    // Shrinking detaches what the cut inputs held, on both sides.
    ASSERT_EQ(Playable::Connect(source, mixer, 0, 2), ConnectResult::kConnected);
    EXPECT_EQ(source->GetOutput(0).source, mixer);
    ASSERT_TRUE(mixer->SetInputCount(2));
    EXPECT_EQ(mixer->GetInputCount(), 2);
    EXPECT_EQ(source->GetOutput(0).source, nullptr);
    // The refused calls above, with a negative count, a negative weight or an index outside the
    // range, are ignored without a log entry.
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(PlayableConnections, PortErrorsAreLoggedAndChangeNothing)
{
    Playable* source = Make();
    Playable* first = Make();
    Playable* second = Make();
    first->SetInputCount(1);
    second->SetInputCount(1);

    // A fresh playable has a single output, port 0, so port 1 does not exist.
    EXPECT_FALSE(source->ConnectOutput(first, 1));
    EXPECT_TRUE(m_Log.Contains("attempting to explicitely set an output connection to a non-existing port",
                               kLogModeError));
    ASSERT_TRUE(source->ConnectOutput(first, 0));
    m_Log.Clear();
    // With one output, -1 resolves to port 0, as the message shows. That port already leads to
    // first, so the call is refused and the old link stays.
    EXPECT_FALSE(source->ConnectOutput(second, -1));
    EXPECT_TRUE(m_Log.Contains(
        "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first",
        kLogModeError));
    EXPECT_EQ(source->GetOutput(0).source, first);
    // The claim of a playable output may be replaced; a playable may not.
    source->DisconnectOutput(0);
    ASSERT_EQ(Playable::Connect(source, kOutputClaimedMarker, 0, 0), ConnectResult::kConnected);
    EXPECT_EQ(source->GetOutput(0).source, kOutputClaimedMarker);
    EXPECT_EQ(Playable::Connect(source, second, 0, 0), ConnectResult::kConnected);

    m_Log.Clear();
    first->DisconnectInput(3);
    source->DisconnectOutput(-1);
    EXPECT_TRUE(m_Log.Contains("Attempt to disconnect invalid input (3)", kLogModeError));
    EXPECT_TRUE(m_Log.Contains("Attempt to disconnect invalid output (-1)", kLogModeError));
}

TEST_F(PlayableConnections, AFailedInputSideUndoesTheOutputSide)
{
    Playable* source = Make();
    Playable* destination = Make();
    destination->SetInputCount(1);
    // The output side is linked first, then input 4 fails because there is just input 0. Left
    // alone, source would point to a consumer that does not know it, so the output is emptied
    // again.
    EXPECT_EQ(Playable::Connect(source, destination, 0, 4), ConnectResult::kRefused);
    EXPECT_EQ(source->GetOutput(0).source, nullptr);
    EXPECT_EQ(destination->GetInput(0).source, nullptr);
    // And the port is free for the next try.
    EXPECT_EQ(Playable::Connect(source, destination, 0, 0), ConnectResult::kConnected);
    EXPECT_EQ(destination->GetInput(0).source, source);
    // A null end is accepted as a way to clear a port: input 0 held source and is empty after this
    // call.
    EXPECT_EQ(Playable::Connect(nullptr, destination, 0, 0), ConnectResult::kConnected);
    EXPECT_EQ(destination->GetInput(0).source, nullptr);
    EXPECT_EQ(Playable::Connect(source, nullptr, 0, 0), ConnectResult::kConnected);
}

TEST_F(PlayableConnections, AConnectionClosingACycleIsRefused)
{
    // a feeds b, b feeds c.
    Playable* a = Make();
    Playable* b = Make();
    Playable* c = Make();
    ASSERT_EQ(Playable::Connect(a, b, 0, -1), ConnectResult::kConnected);
    ASSERT_EQ(Playable::Connect(b, c, 0, -1), ConnectResult::kConnected);
    c->DisconnectOutput(0);
    // Gives a free input 0, so the connections below can fail for no other reason on the input
    // side than the cycle.
    a->SetInputCount(1);

    const struct
    {
        Playable* source;
        Playable* destination;
    } cases[] = {{b, a}, {c, a}, {a, a}};
    for (const auto& k : cases)
    {
        m_Log.Clear();
        // Both ends are noted before the attempt, because some of the ports are already in use and
        // a refusal must leave them as they were, not empty them.
        Playable* const destinationInput = k.destination->GetInputCount() > 0 ? k.destination->GetInput(0).source : nullptr;
        Playable* const sourceOutput = k.source->GetOutput(0).source;
        EXPECT_EQ(Playable::Connect(k.source, k.destination, -1, 0), ConnectResult::kRefused);
        EXPECT_EQ(m_Log.Entries().size(), 1u);
        EXPECT_EQ(k.source->GetOutput(0).source, sourceOutput);
        EXPECT_EQ(k.destination->GetInput(0).source, destinationInput);
    }
    EXPECT_EQ(a->GetInput(0).source, nullptr);
    EXPECT_EQ(b->GetInputCount(), 1);
    EXPECT_EQ(c->GetInputCount(), 1);

    // The subgraph walk over what stayed a tree still ends.
    m_Graph->DestroySubgraph(c->GetHandle());
    m_Graph->ProcessPendingDestruction();
    EXPECT_EQ(m_Graph->GetPlayableCount(), 0u);
}

TEST_F(PlayableConnections, TimeAdvanceByWrapMode)
{
    const struct
    {
        TimeWrapMode mode;
        double duration;
        double time;
        double delta;
        // Repeat subtracts the duration: 1.5 + 1.0 - 2.0 = 0.5. A duration as tiny as 1e-7 gives 0
        // instead of a remainder. The unknown mode 7 runs on to 2.5, past the end, and sets none
        // of the three flags.
        double expected;
        uint32_t flags; // of 0x20, 0x100, 0x200
    } cases[] = {
        {kWrapStopAtEnd, 2.0, 1.5, 1.0, 2.0, Playable::kFlagFinished},
        {kWrapStopAtEnd, 2.0, 0.5, 1.0, 1.5, 0},
        {kWrapRepeat, 2.0, 1.5, 1.0, 0.5, Playable::kFlagWrapped},
        {kWrapRepeat, 2.0, 0.5, 1.0, 1.5, 0},
        {kWrapRepeat, 1e-7, 0.0, 1.0, 0.0, Playable::kFlagWrapped},
        {kWrapKeepAtEnd, 2.0, 1.5, 1.0, 2.0, Playable::kFlagHeldAtEnd},
        {kWrapKeepAtEnd, 2.0, 0.5, 1.0, 1.5, 0},
        {static_cast<TimeWrapMode>(7), 2.0, 1.5, 1.0, 2.5, 0},
    };
    const uint32_t watched = Playable::kFlagFinished | Playable::kFlagWrapped | Playable::kFlagHeldAtEnd;
    for (const auto& c : cases)
    {
        Playable* playable = Make();
        playable->SetWrapMode(c.mode);
        playable->SetDuration(c.duration);
        playable->SetTime(c.time);
        // A time set explicitly is returned unchanged by the next advance. Without this extra call
        // the measured advance would return c.time and ignore the delta.
        playable->AdvanceTime(0.0); // takes the explicit time as the start
        playable->ClearFlags(watched);
        EXPECT_DOUBLE_EQ(playable->AdvanceTime(c.delta), c.expected) << c.mode << " " << c.time;
        EXPECT_EQ(playable->GetPreviousTime(), c.time);
        EXPECT_EQ(playable->GetFlags() & watched, c.flags) << c.mode << " " << c.time;
        EXPECT_NE(playable->GetFlags() & Playable::kFlagTimeAdvanced, 0u);
    }

    // Stopped at the end it stays there; an explicit time holds through one advance.
    Playable* playable = Make();
    playable->SetDuration(2.0);
    playable->AdvanceTime(3.0);
    EXPECT_EQ(playable->AdvanceTime(1.0), 2.0);
    playable->SetTime(3.0);
    // The explicit time 3.0 is not cut to the duration 2.0 during this advance, and the pending
    // mark is used up by it.
    EXPECT_EQ(playable->AdvanceTime(1.0), 3.0);
    EXPECT_EQ(playable->GetFlags() & (Playable::kFlagTimeSet | Playable::kFlagTimeAdvanced), 0u);

    // Creators may ask that setting the time also sets it below.
    Playable* child = Make();
    ASSERT_EQ(Playable::Connect(child, playable, 0, -1), ConnectResult::kConnected);
    playable->SetTime(1.0);
    // By default the time of an input is left alone; with kFlagSetTimeOnInputs the next SetTime
    // reaches the child as well.
    EXPECT_EQ(child->GetTime(), 0.0);
    playable->SetFlags(Playable::kFlagSetTimeOnInputs);
    playable->SetTime(1.25);
    EXPECT_EQ(child->GetTime(), 1.25);
}

TEST_F(PlayableConnections, HandlesGoStaleAndStayStaleAfterNodeReuse)
{
    Playable* first = Make();
    // Copied before the node is destroyed. A handle pairs a node with the version it had, and is
    // valid while the two still agree.
    const PlayableHandle kept = first->GetHandle();
    ASSERT_TRUE(kept.IsValid());
    EXPECT_EQ(first->GetHandle().node, kept.node);
    DestroyNow(first);
    EXPECT_FALSE(kept.IsValid());

    // The pool hands the node out again, with its raised version.
    Playable* second = Make();
    const PlayableHandle reused = second->GetHandle();
    EXPECT_EQ(reused.node, kept.node);
    // Since the node address is the same, the version alone tells the old handle from the new one.
    // Otherwise kept would silently refer to second.
    EXPECT_EQ(reused.version, kept.version + 1);
    EXPECT_TRUE(reused.IsValid());
    EXPECT_FALSE(kept.IsValid());
    EXPECT_FALSE(kNullPlayableHandle.IsValid());
}

TEST_F(PlayableConnections, DetachingFromConsumersEmptiesBothSides)
{
    Playable* source = Make();
    Playable* consumer = Make();
    Playable* other = Make();
    consumer->SetInputCount(2);
    ASSERT_EQ(Playable::Connect(other, consumer, 0, 0), ConnectResult::kConnected);
    ASSERT_EQ(Playable::Connect(source, consumer, 0, 1), ConnectResult::kConnected);
    // Just the link from source goes away. The consumer keeps its other input, and detaching
    // empties ports without removing them, so the count remains 2.
    Playable::DetachFromConsumers(*source);
    EXPECT_EQ(consumer->GetInput(0).source, other);
    EXPECT_EQ(consumer->GetInput(1).source, nullptr);
    EXPECT_EQ(source->GetOutput(0).source, nullptr);
    Playable::DetachAllInputs(*consumer);
    EXPECT_EQ(consumer->GetInput(0).source, nullptr);
    EXPECT_EQ(other->GetOutput(0).source, nullptr);
    EXPECT_EQ(consumer->GetInputCount(), 2);
}

TEST(ConnectionBlockPool, ALevelThatRanDryDoublesAtTheNextRefill)
{
    // The pool is shared by everything in the process, so the counts of blocks made are compared
    // with a starting value and not with fixed numbers.
    ConnectionBlockPool& pool = GetConnectionBlockPool();
    const int32_t level = 3;
    std::vector<ConnectionBlock*> taken;
    // Empty the level's free list, then one more makes a block and asks for a refill.
    const uint32_t created = pool.GetCreatedCount(level);
    // Blocks come from the free list until the created count goes up, which means the last one
    // taken had to be made new.
    while (pool.GetCreatedCount(level) == created)
        taken.push_back(pool.Acquire(level));
    EXPECT_TRUE(pool.NeedsRefill());
    EXPECT_EQ(taken.back()->inputs.capacity(), 32u);
    const uint32_t total = pool.GetCreatedCount(level);
    // Holds as long as nothing else has a block of this level in use, so earlier tests must have
    // given theirs back.
    EXPECT_EQ(pool.GetInUseCount(level), static_cast<uint32_t>(taken.size()));

    pool.Refill();
    EXPECT_FALSE(pool.NeedsRefill());
    // The refill makes as many new blocks as there already were, doubling the level's total.
    EXPECT_EQ(pool.GetCreatedCount(level), 2 * total);
    // The new blocks are free: taking total of them creates none.
    for (uint32_t i = 0; i < total; ++i)
        taken.push_back(pool.Acquire(level));
    EXPECT_EQ(pool.GetCreatedCount(level), 2 * total);
    // Gives everything back, so the in-use count returns to zero for tests that run later.
    for (ConnectionBlock* block : taken)
        pool.Release(block);
    EXPECT_EQ(pool.GetInUseCount(level), 0u);
}
} // namespace
