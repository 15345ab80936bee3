/*
 * Drives a PlayableGraph and the director side by side and compares what each of them says. A
 * request such as Play, Stop or Destroy shows on the graph or its handle at once, while the
 * schedule and the playables' callbacks follow when ProcessCommands runs. Other tests follow
 * destroyed playables, which are cut from their consumers first and released later by LateCleanup
 * or ProcessPendingDestruction. The callbacks are read from the shared log, so a test clears it
 * before a step whose entries it wants to see alone.
 */
#include "Runtime/Animation/Tests/PlayableTestSupport.h"

#include <gtest/gtest.h>

// Graph requests are queued and applied by the director; destroyed playables wait for the clean-up.

namespace
{
using namespace PlayableTesting;
using Strings = std::vector<std::string>;

class PlayableGraphs : public DirectorTest
{
};

TEST_F(PlayableGraphs, ANewGraph)
{
    PlayableGraph* graph = MakeGraph();
    EXPECT_EQ(graph->GetFrameNumber(), 3735928559u);
    EXPECT_EQ(graph->GetFlags(), 0x0C);
    EXPECT_EQ(graph->GetUpdateStage(), 2);
    EXPECT_EQ(graph->GetTimeSource(), kTimeSourceAudioClock);
    // The graph is in the idle list from its creation on; no ProcessCommands call was needed to
    // put it there.
    EXPECT_TRUE(Contains(m_Director->GetIdleGraphs(), graph));
}

TEST_F(PlayableGraphs, PlayIsAppliedAtTheNextCommandPoint)
{
    PlayableGraph* graph = MakeGraph();
    RecordingPlayable* root = Make(graph, "root");
    m_LastOutput->SetSourcePlayable(root);
    const uint64_t frame = graph->GetFrameNumber();

    graph->Play();
    // IsPlaying answers for the request and the director's lists for what has been applied, so
    // between Play and ProcessCommands a graph is both playing and idle.
    EXPECT_TRUE(graph->IsPlaying());
    EXPECT_TRUE(Contains(m_Director->GetIdleGraphs(), graph));
    EXPECT_TRUE(Log().empty());

    m_Director->ProcessCommands();
    EXPECT_EQ(Log(), Strings{"root playing"});
    EXPECT_TRUE(Contains(m_Director->GetPlayingGraphs(), graph));
    // The number was read before Play, so this holds whatever value a new graph starts from:
    // applying the request moves it on by exactly one.
    EXPECT_EQ(graph->GetFrameNumber(), frame + 1);
    EXPECT_EQ(m_Director->GetStageGraphCount(2, true), 1u);
    // A second play request changes nothing.
    graph->Play();
    // ProcessCommands has emptied the queue and the graph is already marked playing, so a count of
    // 0 shows that Play queued no second command.
    EXPECT_EQ(graph->GetQueuedCommandCount(), 0);
}

TEST_F(PlayableGraphs, PlayThenStopBeforeAStageRunBoth)
{
    PlayableGraph* graph = MakeGraph();
    m_LastOutput->SetSourcePlayable(Make(graph, "root"));
    graph->Play();
    graph->Stop();
    EXPECT_FALSE(graph->IsPlaying());
    // Stop does not cancel the waiting Play. Both commands stay queued and are applied in order,
    // so the root hears playing and then paused, although the graph ends up idle as it began.
    EXPECT_EQ(graph->GetQueuedCommandCount(), 2);
    m_Director->ProcessCommands();
    EXPECT_EQ(Log(), (Strings{"root playing", "root paused"}));
    EXPECT_TRUE(Contains(m_Director->GetIdleGraphs(), graph));
    EXPECT_EQ(m_Director->GetStageGraphCount(2, true), 0u);
}

TEST_F(PlayableGraphs, TheManualTimeSourceLeavesTheSchedule)
{
    // Played manual: marked playing, nothing queued.
    PlayableGraph* manual = MakeGraph();
    manual->SetTimeSource(kTimeSourceManual);
    // Empties the queue before Play, so that the count of 0 below speaks for Play alone.
    m_Director->ProcessCommands();
    manual->Play();
    EXPECT_TRUE(manual->IsPlaying());
    EXPECT_EQ(manual->GetQueuedCommandCount(), 0);

    // Turned manual while playing: stopped in the schedule, still marked playing, so Play does nothing.
    PlayableGraph* playing = MakeGraph();
    m_LastOutput->SetSourcePlayable(Make(playing, "root"));
    playing->Play();
    m_Director->ProcessCommands();
    playing->SetTimeSource(kTimeSourceManual);
    EXPECT_TRUE(playing->IsPlaying());
    // The play was applied above, so this one command is the stop that the change of time source
    // queued.
    EXPECT_EQ(playing->GetQueuedCommandCount(), 1);
    playing->Play();
    EXPECT_EQ(playing->GetQueuedCommandCount(), 1);
    m_Director->ProcessCommands();
    EXPECT_TRUE(Contains(m_Director->GetIdleGraphs(), playing));
    EXPECT_EQ(m_Director->GetStageGraphCount(2, true), 0u);

    // The update stage is fixed while a graph plays.
    playing->SetUpdateStage(4);
    // By now the graph is idle in the schedule, so it is the playing mark and not the list that
    // holds the stage at 2. Stop clears the mark, and the setter then works without a
    // ProcessCommands call in between.
    EXPECT_EQ(playing->GetUpdateStage(), 2);
    playing->Stop();
    playing->SetUpdateStage(4);
    EXPECT_EQ(playing->GetUpdateStage(), 4);
}

TEST_F(PlayableGraphs, DestroyedPlayablesStayUntilTheCleanUp)
{
    PlayableGraph* graph = MakeGraph();
    RecordingPlayable* root = Make(graph, "root");
    RecordingPlayable* child = Make(graph, "child");
    ASSERT_EQ(Playable::Connect(child, root, 0, -1), ConnectResult::kConnected);
    m_LastOutput->SetSourcePlayable(root);
    graph->Play();
    m_Director->ProcessCommands();

    const PlayableHandle childHandle = child->GetHandle();
    graph->DestroyPlayable(childHandle);
    EXPECT_TRUE(child->IsDestroyed());
    // Destruction marks the playable and cuts its connection, but the node stays counted until the
    // clean-up. A valid handle therefore does not mean a live playable; IsDestroyed has to be
    // asked as well.
    EXPECT_TRUE(childHandle.IsValid());
    EXPECT_EQ(graph->GetPlayableCount(), 2u);
    EXPECT_EQ(root->GetInput(0).source, nullptr);

    Log().clear();
    m_Director->SampleFrameTime(FrameTime(0.1f), NoAudio());
    // The child is no longer an input of the root, so the traversal prepares the root alone, even
    // though two playables are still counted.
    m_Director->UpdateStage(2);
    EXPECT_EQ(Log(), Strings{"root prepare"});

    Log().clear();
    m_Director->LateCleanup();
    EXPECT_EQ(Log(), Strings{"child release"});
    EXPECT_FALSE(childHandle.IsValid());
    EXPECT_EQ(graph->GetPlayableCount(), 1u);

    // The output's source goes the same way and leaves the null handle behind.
    graph->DestroyPlayable(root->GetHandle());
    m_Director->UpdateStage(2);
    // GetSourcePlayable already hides the destroyed source while the stored handle still names its
    // node. Code that reads the handle directly sees the old node until LateCleanup has run.
    EXPECT_EQ(m_LastOutput->GetSourcePlayable(), nullptr);
    EXPECT_NE(m_LastOutput->GetSourceHandle().node, nullptr);
    m_Director->LateCleanup();
    EXPECT_EQ(m_LastOutput->GetSourceHandle().node, nullptr);
    // The null handle has version 10 and not 0, so a zeroed handle is not equal to it field by
    // field.
    EXPECT_EQ(m_LastOutput->GetSourceHandle().version, 10u);
    EXPECT_EQ(graph->GetPlayableCount(), 0u);
}

TEST_F(PlayableGraphs, ADestroyedGraphsHandleIsStaleAtOnce)
{
    PlayableGraph* graph = MakeGraph();
    m_LastOutput->SetSourcePlayable(Make(graph, "root"));
    graph->Play();
    m_Director->ProcessCommands();
    Log().clear();

    const PlayableGraphHandle handle = graph->GetHandle();
    PlayableGraph::Destroy(handle);
    EXPECT_FALSE(handle.IsValid());
    // The handle is stale before anything has happened to the playables: the pause and the release
    // wait for ProcessCommands.
    EXPECT_TRUE(Log().empty());
    m_Director->ProcessCommands();
    // The graph-destroy evaluation, then the playable goes with the graph.
    EXPECT_EQ(Log(), (Strings{"root paused", "root release"}));
    EXPECT_FALSE(Contains(m_Director->GetPlayingGraphs(), graph));
    EXPECT_EQ(m_Director->GetStageGraphCount(2, true), 0u);
}

TEST_F(PlayableGraphs, DestroyingASubgraphDetachesEveryConsumerFirst)
{
    PlayableGraph* graph = MakeGraph();
    RecordingPlayable* root = Make(graph, "root");
    RecordingPlayable* leaf = Make(graph, "leaf");
    RecordingPlayable* mixerA = Make(graph, "mixerA");
    RecordingPlayable* mixerB = Make(graph, "mixerB");
    RecordingPlayable* kept = Make(graph, "kept");
    ASSERT_EQ(Playable::Connect(leaf, root, 0, -1), ConnectResult::kConnected);
    ASSERT_EQ(Playable::Connect(root, mixerA, 0, -1), ConnectResult::kConnected);
    ASSERT_EQ(Playable::Connect(kept, mixerB, 0, -1), ConnectResult::kConnected);
    // The second consumer holds the root by its input alone: the root's one output names mixerA.
    ASSERT_TRUE(mixerB->ConnectInput(root, -1));

    // The subgraph is the root and what feeds it, so the leaf goes too, while the consumers are
    // only detached. mixerB loses input 1 and keeps input 0, which shows that the inputs are not
    // renumbered or cleared as a whole.
    graph->DestroySubgraph(root->GetHandle());
    EXPECT_EQ(mixerA->GetInput(0).source, nullptr);
    EXPECT_EQ(mixerB->GetInput(0).source, kept);
    EXPECT_EQ(mixerB->GetInput(1).source, nullptr);
    EXPECT_TRUE(root->IsDestroyed());
    EXPECT_TRUE(leaf->IsDestroyed());
    EXPECT_FALSE(kept->IsDestroyed());
    EXPECT_EQ(graph->GetPendingDestructionCount(), 2u);
    graph->ProcessPendingDestruction();
    // Inputs are released before their consumer. The two releases take the count from 5 to 3.
    EXPECT_EQ(Log(), (Strings{"leaf release", "root release"}));
    EXPECT_EQ(graph->GetPlayableCount(), 3u);
    // Already destroyed: nothing more.
    graph->DestroySubgraph(mixerA->GetHandle());
    // The first call queues mixerA; the second finds it destroyed and must not queue it again, so
    // the count stays at 1 and not 2.
    graph->DestroySubgraph(mixerA->GetHandle());
    EXPECT_EQ(graph->GetPendingDestructionCount(), 1u);
}
} // namespace
