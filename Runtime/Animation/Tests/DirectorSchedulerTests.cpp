#include "Runtime/Animation/Tests/PlayableTestSupport.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"

#include <gtest/gtest.h>

// The director's command processing, time sampling and audio clock.

namespace
{
using namespace PlayableTesting;
using Strings = std::vector<std::string>;

class Director : public DirectorTest
{
};

TEST_F(Director, AStartCanPlayAnotherGraphWithinTenCollections)
{
    // Each graph's start plays the next one.
    std::vector<PlayableGraph*> graphs;
    for (int i = 0; i < 12; ++i)
    {
        graphs.push_back(MakeGraph());
        RecordingPlayable* root = Make(graphs.back(), "root");
        root->logging = false;
        m_LastOutput->SetSourcePlayable(root);
    }
    for (int i = 0; i + 1 < 12; ++i)
    {
        auto* root = static_cast<RecordingPlayable*>(graphs[i]->GetPlayable(0));
        root->onPlaying = [](void* next) { static_cast<PlayableGraph*>(next)->Play(); };
        root->onPlayingData = graphs[i + 1];
    }
    graphs[0]->Play();
    m_Director->ProcessCommands();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Contains(m_Director->GetPlayingGraphs(), graphs[i]), i < 10) << i;
    EXPECT_EQ(graphs[10]->GetQueuedCommandCount(), 1);
    EXPECT_EQ(m_Director->GetStageGraphCount(2, true), 10u);
    m_Director->ProcessCommands();
    EXPECT_TRUE(Contains(m_Director->GetPlayingGraphs(), graphs[11]));
    EXPECT_EQ(m_Director->GetStageGraphCount(2, true), 12u);
}

TEST_F(Director, AFixedStageGraphAdvancesOncePerFixedStep)
{
    PlayableGraph* graph = MakeGraph();
    graph->SetTimeSource(kTimeSourceGameTime);
    graph->SetUpdateStage(0);
    RecordingPlayable* root = Make(graph, "root");
    root->logging = false;
    m_LastOutput->SetSourcePlayable(root);
    graph->Play();
    m_Director->ProcessCommands();
    const uint64_t frame = graph->GetFrameNumber();

    m_Director->SampleFrameTime(DirectorFrameTime{1.0f, 0.1f, 0.1f}, NoAudio());
    for (int step = 0; step < 3; ++step)
    {
        m_Director->SampleFixedTime(DirectorFrameTime{0.5f, 0.02f, 0.04f});
        m_Director->UpdateStage(0);
        m_Director->UpdateStage(1);
    }
    m_Director->UpdateStage(2);
    EXPECT_NEAR(root->GetTime(), 0.06, 1e-6);
    EXPECT_EQ(graph->GetFrameNumber(), frame + 3);
    EXPECT_EQ(m_Director->GetFixedTime().timeScale, 0.5f);
    EXPECT_EQ(m_Director->GetFixedTime().unscaledDelta, 0.04f);

    // Time sources choose the record's field.
    graph->Stop();
    graph->SetUpdateStage(2);
    graph->SetTimeSource(kTimeSourceUnscaledGameTime);
    graph->Play();
    m_Director->ProcessCommands();
    root->SetTime(0.0);
    root->AdvanceTime(0.0);
    m_Director->SampleFrameTime(DirectorFrameTime{0.5f, 0.05f, 0.1f}, NoAudio());
    m_Director->UpdateStage(2);
    EXPECT_NEAR(root->GetTime(), 0.1, 1e-6);
    // Without audio the audio clock stands still.
    graph->Stop();
    graph->SetTimeSource(kTimeSourceAudioClock);
    graph->Play();
    m_Director->ProcessCommands();
    m_Director->SampleFrameTime(DirectorFrameTime{1.0f, 0.05f, 0.1f}, NoAudio());
    m_Director->UpdateStage(2);
    EXPECT_NEAR(root->GetTime(), 0.1, 1e-6);
}

TEST_F(Director, ThePostUpdateEvaluatesRequestedGraphsOnce)
{
    PlayableGraph* graph = MakeGraph();
    graph->SetTimeSource(kTimeSourceManual);
    RecordingPlayable* root = Make(graph, "root");
    m_LastOutput->SetSourcePlayable(root);
    m_LastOutput->entries = {{&BatchA, 4}};
    m_Director->RequestImmediateEvaluation(*graph);
    // A graph destroyed meanwhile is skipped.
    PlayableGraph* gone = MakeGraph();
    m_Director->RequestImmediateEvaluation(*gone);
    PlayableGraph::Destroy(gone->GetHandle());

    m_Director->PostUpdate();
    // The evaluation, then the commands: choosing the manual source had queued a stop.
    EXPECT_EQ(Log(), (Strings{"root playing", "root prepare", "root paused"}));
    EXPECT_EQ(BatchCalls().size(), 1u);
    EXPECT_FALSE(graph->IsEvaluationRequested());
    m_Director->PostUpdate();
    EXPECT_EQ(BatchCalls().size(), 1u);
}

TEST_F(Director, CommandsQueuedWhileCommandsAreAppliedWaitForTheNextCall)
{
    PlayableGraph* graph = MakeGraph();
    RecordingPlayable* root = Make(graph, "root");
    m_LastOutput->SetSourcePlayable(root);
    // A start that asks for commands to be applied from inside their own processing.
    root->onPlaying = [](void* director) { static_cast<DirectorScheduler*>(director)->ProcessCommands(); };
    root->onPlayingData = m_Director;
    graph->Play();
    graph->Stop();
    m_Director->ProcessCommands();
    EXPECT_EQ(Log(), (Strings{"root playing", "root paused"}));
}

TEST(DirectorStartUp, TheCallbackCacheIsResetAroundTheUnloadAtShutdown)
{
    ScriptCallbackCache& cache = GetScriptCallbackCache();
    const uint32_t generation = cache.GetGeneration();
    EngineCallbackHub::Get().cleanupEngineFirst.Invoke();
    EXPECT_EQ(cache.GetGeneration(), (generation + 1) & 3);
    EngineCallbackHub::Get().cleanupEngineAfterSceneObjects.Invoke();
    EXPECT_EQ(cache.GetGeneration(), (generation + 2) & 3);
}

TEST(DirectorAudioClock, FollowsRealTimeAndIsPulledTowardsTheDSPClock)
{
    const uint32_t rate = 48000;
    const uint32_t block = 1024;
    auto sample = [&](uint64_t dsp) { return DSPClockSample{true, rate, block, dsp}; };
    DirectorTimeRecord record = {};
    record.unscaledDelta = 0.02f;

    // First use: the clock starts at the DSP clock and does not move.
    DirectorScheduler::UpdateAudioClock(record, sample(100000));
    EXPECT_EQ(record.sampleRate, rate);
    EXPECT_EQ(record.dspBufferLength, block);
    EXPECT_EQ(record.audioClockPosition, 100000u);
    EXPECT_EQ(record.audioClockDelta, 0.0f);
    EXPECT_EQ(record.gameClockPosition, 100000u); // more than two blocks off: snapped

    // A DSP clock that stands still: real time, drift unchanged.
    for (int frame = 0; frame < 3; ++frame)
    {
        DirectorScheduler::UpdateAudioClock(record, sample(100000));
        EXPECT_NEAR(record.audioClockDelta, 0.02f, 1e-6f);
        EXPECT_EQ(record.drift, 0.0);
    }
    EXPECT_NEAR(static_cast<double>(record.audioClockPosition), 100000.0 + 3 * 960, 1.0);
    // The game clock ran more than two blocks from the standing DSP clock and snapped back to it.
    EXPECT_EQ(record.gameClockPosition, 100000u);

    // The DSP clock runs far ahead: the game clock snaps, the audio clock speeds up towards it.
    DirectorScheduler::UpdateAudioClock(record, sample(120000));
    EXPECT_EQ(record.gameClockPosition, 120000u);
    EXPECT_GT(record.drift, block / 2.0);
    EXPECT_GT(record.audioClockDelta, 0.02f);
    EXPECT_EQ(record.lastDSPClock, 120000u);

    // Far behind: slowed, but never backwards.
    DirectorScheduler::UpdateAudioClock(record, sample(121000));
    DirectorTimeRecord behind = record;
    DirectorScheduler::UpdateAudioClock(behind, sample(1000));
    EXPECT_GE(behind.audioClockDelta, 0.0f);
    EXPECT_GE(behind.audioClockPosition, record.audioClockPosition);

    // Without an audio module every audio field is 0.
    DirectorScheduler::UpdateAudioClock(record, DSPClockSample{false, 0, 0, 0});
    EXPECT_EQ(record.audioClockDelta, 0.0f);
    EXPECT_EQ(record.audioClockPosition, 0u);
    EXPECT_EQ(record.gameClockPosition, 0u);
    EXPECT_EQ(record.sampleRate, 0u);
    EXPECT_EQ(record.unscaledDelta, 0.02f);
}

TEST(DirectorStartUp, ReservesPlayableHandleNodesAtVersion11)
{
    // A fresh director, as at start-up; nothing else holds nodes of the playable pool meanwhile.
    DirectorScheduler::Cleanup();
    DirectorScheduler::Initialize();
    ASSERT_NE(DirectorScheduler::Get(), nullptr);
    HandleNodePool& pool = GetPlayableHandleNodePool();
    std::vector<HandleNode*> nodes;
    for (int i = 0; i < 128; ++i)
    {
        nodes.push_back(pool.Take(nullptr));
        EXPECT_EQ(nodes.back()->version, 11u) << i;
    }
    nodes.push_back(pool.Take(nullptr));
    EXPECT_EQ(nodes.back()->version, 10u);
    for (HandleNode* node : nodes)
        pool.Return(node);
}

// Two multithreaded graphs evaluated on job threads in one stage, their single-threaded neighbour on
// the main thread after them.
TEST(DirectorJobs, TwoMultithreadedGraphsShareAStage)
{
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobSystemQueue();
    DirectorScheduler& director = *DirectorScheduler::Get();
    std::vector<PlayableGraph*> graphs;
    std::vector<RecordingPlayable*> leaves;
    for (int i = 0; i < 3; ++i)
    {
        PlayableGraph* graph = PlayableGraph::Create();
        graph->SetTimeSource(kTimeSourceGameTime);
        RecordingOutput* output = graph->CreateOutput<RecordingOutput>("out");
        RecordingPlayable* root = graph->CreatePlayable<RecordingPlayable>("root");
        root->logging = false;
        for (int j = 0; j < 8; ++j)
        {
            RecordingPlayable* leaf = graph->CreatePlayable<RecordingPlayable>("leaf");
            leaf->logging = false;
            leaf->multithreaded = i < 2;
            ASSERT_EQ(Playable::Connect(leaf, root, 0, -1), ConnectResult::kConnected);
            leaves.push_back(leaf);
        }
        output->SetSourcePlayable(root);
        graph->Play();
        graphs.push_back(graph);
    }
    director.ProcessCommands();
    EXPECT_EQ(director.GetStageGraphCount(2, true), 2u);
    EXPECT_EQ(director.GetStageGraphCount(2, false), 1u);
    for (int frame = 0; frame < 20; ++frame)
    {
        director.SampleFrameTime(DirectorFrameTime{1.0f, 0.01f, 0.01f}, DSPClockSample{false, 0, 0, 0});
        director.UpdateStage(2);
    }
    for (RecordingPlayable* leaf : leaves)
        EXPECT_NEAR(leaf->GetTime(), 0.2, 1e-6);
    for (PlayableGraph* graph : graphs)
        PlayableGraph::Destroy(graph->GetHandle());
    director.ProcessCommands();
    if (ownQueue)
        DestroyJobSystemQueue();
}
} // namespace
