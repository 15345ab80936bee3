/*
 * Drives playable graphs through the director's stages or through EvaluateNow, and checks which
 * playables advance, what they log and which batch functions run for which outputs. MakeGraph
 * leaves the new graph's output in m_LastOutput, Make adds a named recording playable, and Log and
 * BatchCalls gather what happened. Play and Stop queue commands that take effect when the director
 * processes them, so several tests apply them first and clear the log before the step under test.
 */
#include "Runtime/Animation/Tests/PlayableTestSupport.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

// Stage evaluation, batch callbacks and outputs, through the director of the test program.

namespace
{
using namespace PlayableTesting;
using Strings = std::vector<std::string>;

class DirectorEvaluation : public DirectorTest
{
protected:
    // A frame: time sampling, then the frame stages in order.
    void Frame(float delta)
    {
        m_Director->SampleFrameTime(FrameTime(delta), NoAudio());
        // Stages 0 and 1 are left out; the scheduler tests drive those from the fixed step. The
        // clean-up follows the last stage.
        for (int32_t stage = 2; stage <= 6; ++stage)
            m_Director->UpdateStage(stage);
        m_Director->LateCleanup();
    }
};

TEST_F(DirectorEvaluation, APausedPlayableStopsTimeAndPreparationBelowIt)
{
    PlayableGraph* graph = MakeGraph();
    graph->SetTimeSource(kTimeSourceGameTime);
    RecordingPlayable* root = Make(graph, "root");
    RecordingPlayable* paused = Make(graph, "paused");
    RecordingPlayable* below = Make(graph, "below");
    ASSERT_EQ(Playable::Connect(paused, root, 0, -1), ConnectResult::kConnected);
    ASSERT_EQ(Playable::Connect(below, paused, 0, -1), ConnectResult::kConnected);
    paused->SetPlayState(kPlayStatePaused);
    m_LastOutput->SetSourcePlayable(root);
    graph->Play();
    Frame(0.25f);
    // The first frame also applies the queued start, so its entries are dropped and the second
    // frame is judged alone.
    Log().clear();
    Frame(0.25f);
    EXPECT_EQ(Log(), Strings{"root prepare"});
    // Two frames of 0.25 give 0.5 at the root, while the pause keeps the two playables below at 0.
    EXPECT_DOUBLE_EQ(root->GetTime(), 0.5);
    EXPECT_EQ(paused->GetTime(), 0.0);
    EXPECT_EQ(below->GetTime(), 0.0);
    // This playable was never paused itself; it takes the paused state from its parent.
    EXPECT_EQ(below->GetLastEffectivePlayState(), kPlayStatePaused);
}

TEST_F(DirectorEvaluation, AStopEvaluationPausesEveryPlayingPlayable)
{
    PlayableGraph* graph = MakeGraph();
    RecordingPlayable* root = Make(graph, "root");
    RecordingPlayable* child = Make(graph, "child");
    ASSERT_EQ(Playable::Connect(child, root, 0, -1), ConnectResult::kConnected);
    m_LastOutput->SetSourcePlayable(root);
    graph->Play();
    // The start is applied and its entries cleared, so what follows comes from the stop alone. The
    // parent is expected to hear of it before the child.
    m_Director->ProcessCommands();
    Log().clear();
    graph->Stop();
    m_Director->ProcessCommands();
    EXPECT_EQ(Log(), (Strings{"root paused", "child paused"}));
}

TEST_F(DirectorEvaluation, OutputsOfTwoGraphsShareOneBatchCallPerFunction)
{
    std::vector<RecordingOutput*> outputs;
    for (int i = 0; i < 2; ++i)
    {
        PlayableGraph* graph = MakeGraph();
        m_LastOutput->SetSourcePlayable(Make(graph, "root"));
        m_LastOutput->entries = {{&BatchA, 3}};
        outputs.push_back(m_LastOutput);
        if (i == 1)
        {
            RecordingOutput* other = graph->CreateOutput<RecordingOutput>("other");
            // This output gets no source, yet its functions are still called. Each entry pairs a
            // function with the stage that calls it.
            other->entries = {{&BatchB, 3}, {&BatchA, 5}};
            outputs.push_back(other);
        }
        graph->Play();
    }
    m_Director->ProcessCommands();
    Frame(0.1f);
    // Four entries make three calls: in stage 3 BatchA runs once for the outputs of both graphs,
    // then BatchB. Stage 5 calls BatchA again, because entries are merged only within one stage.
    ASSERT_EQ(BatchCalls().size(), 3u);
    EXPECT_EQ(BatchCalls()[0].function, &BatchA);
    EXPECT_EQ(BatchCalls()[0].outputs, (std::vector<PlayableOutput*>{outputs[0], outputs[1]}));
    EXPECT_EQ(BatchCalls()[1].function, &BatchB);
    EXPECT_EQ(BatchCalls()[1].outputs, std::vector<PlayableOutput*>{outputs[2]});
    EXPECT_EQ(BatchCalls()[2].function, &BatchA);
    EXPECT_EQ(BatchCalls()[2].outputs, std::vector<PlayableOutput*>{outputs[2]});

    // The first evaluation found the new trees and told each output with a source once.
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        EXPECT_EQ(outputs[i]->topologyChanges, i < 2 ? 1 : 0) << i;
        EXPECT_FALSE(outputs[i]->IsChanged());
    }
    // The trees are unchanged in the second frame, so the count has to stay at 1.
    Frame(0.1f);
    EXPECT_EQ(outputs[0]->topologyChanges, 1);
}

TEST_F(DirectorEvaluation, EvaluateNowCallsEachFunctionOncePerStage)
{
    PlayableGraph* graph = MakeGraph();
    RecordingOutput* first = m_LastOutput;
    RecordingOutput* second = graph->CreateOutput<RecordingOutput>("second");
    RecordingOutput* third = graph->CreateOutput<RecordingOutput>("third");
    // BatchB comes first because of its stage 1, although it is entered after BatchA. The three
    // BatchA entries of stage 3 become one call, with the outputs in their order of creation.
    first->entries = {{&BatchA, 3}};
    second->entries = {{&BatchA, 3}, {&BatchB, 1}};
    third->entries = {{&BatchA, 3}};
    RecordingPlayable* root = Make(graph, "root");
    first->SetSourcePlayable(root);
    RecordingPlayable* doomed = Make(graph, "doomed");
    // Destroyed before the evaluation, so that the final count of 1 shows that just the root is
    // left.
    graph->DestroyPlayable(doomed->GetHandle());
    graph->RequestEvaluation();

    graph->EvaluateNow(0.5);
    ASSERT_EQ(BatchCalls().size(), 2u);
    EXPECT_EQ(BatchCalls()[0].function, &BatchB);
    EXPECT_EQ(BatchCalls()[0].outputs, std::vector<PlayableOutput*>{second});
    EXPECT_EQ(BatchCalls()[1].function, &BatchA);
    EXPECT_EQ(BatchCalls()[1].outputs, (std::vector<PlayableOutput*>{first, second, third}));
    // The graph was never played; EvaluateNow advances it by the given delta all the same.
    EXPECT_EQ(root->GetTime(), 0.5);
    // Every output's hook ran, with or without a source; the clean-up ran at the end.
    EXPECT_EQ(third->prepares, 1);
    EXPECT_FALSE(graph->IsEvaluationRequested());
    EXPECT_EQ(graph->GetPlayableCount(), 1u);
}

TEST_F(DirectorEvaluation, AGraphWithoutOutputsWarnsAtEveryEvaluation)
{
    // MakeGraph would add an output, so the graph is created directly and its handle entered in
    // m_Graphs by hand.
    PlayableGraph* graph = PlayableGraph::Create();
    m_Graphs.push_back(graph->GetHandle());
    LogCapture log;
    graph->EvaluateNow(0.1);
    graph->EvaluateNow(0.1);
    EXPECT_EQ(log.Count("PlayableGraph being evaluated with no outputs. Playables will not be updated"), 2);
    EXPECT_TRUE(log.Contains("PlayableGraph being evaluated with no outputs. Playables will not be updated",
                             kLogModeWarning));
}

TEST_F(DirectorEvaluation, OutputsAcceptTheirOwnKindAndGenericPlayables)
{
    PlayableGraph* graph = MakeGraph();
    ScriptPlayableOutput* script = graph->CreateOutput<ScriptPlayableOutput>("out");
    // Same name, same hash; both outputs stay.
    EXPECT_EQ(script->GetNameHash(), m_LastOutput->GetNameHash());
    EXPECT_EQ(graph->GetOutputCount(), 2u);

    // Generic is a wildcard on the playable's side alone: an audio output takes a generic
    // playable, but a generic output refuses an animation one.
    const struct
    {
        PlayableKind output;
        PlayableKind playable;
        bool accepted;
    } cases[] = {
        {kPlayableKindAudio, kPlayableKindAnimation, false},
        {kPlayableKindAudio, kPlayableKindGeneric, true},
        {kPlayableKindAudio, kPlayableKindAudio, true},
        {kPlayableKindAnimation, kPlayableKindAudio, false},
        {kPlayableKindGeneric, kPlayableKindAnimation, false},
    };
    for (const auto& c : cases)
    {
        // An output of each kind, by its base constructor.
        struct Output : PlayableOutput
        {
            Output(PlayableKind kind) : PlayableOutput(0, kind) {}
            PlayableTypeName GetPlayableOutputType() const override { return {"", ""}; }
            void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>&) override {}
            void OnTopologyChanged() override {}
        } output(c.output);
        RecordingPlayable* playable = graph->CreatePlayable<RecordingPlayable>("p", c.playable);
        // A refused source must leave the earlier one in place and must not mark the output as
        // changed, so the value before the call is kept for comparison.
        Playable* const before = output.GetSourcePlayable();
        EXPECT_EQ(output.SetSourcePlayable(playable), c.accepted) << c.output << " " << c.playable;
        EXPECT_EQ(output.GetSourcePlayable(), c.accepted ? playable : before);
        EXPECT_EQ(output.IsChanged(), c.accepted);
    }
}

TEST_F(DirectorEvaluation, ScriptOutputsProcessFromTheirPortDown)
{
    PlayableGraph* graph = MakeGraph();
    ScriptPlayableOutput* output = graph->CreateOutput<ScriptPlayableOutput>("script");
    RecordingPlayable* source = Make(graph, "source");
    RecordingPlayable* child = Make(graph, "child");
    ASSERT_EQ(Playable::Connect(child, source, 0, -1), ConnectResult::kConnected);
    output->SetSourcePlayable(source);

    // Port -1 starts at the source itself and port 0 at the playable on its input 0, which leaves
    // the source out. A paused source lets nothing be processed, the child included.
    const struct
    {
        int32_t port;
        PlayState sourceState;
        Strings heard;
    } cases[] = {
        {-1, kPlayStatePlaying, {"source process", "child process"}},
        {1, kPlayStatePlaying, {"source process", "child process"}}, // no input 1: the source itself
        {0, kPlayStatePlaying, {"child process"}},
        {-1, kPlayStatePaused, {}},
    };
    for (const auto& c : cases)
    {
        output->SetSourceInputPort(c.port);
        // The source is shared by the cases, so its state is set anew for each one.
        source->SetPlayState(c.sourceState);
        graph->EvaluateNow(0.1);
        Strings processed;
        for (const std::string& entry : Log())
        {
            // An evaluation logs other steps too, such as prepare; they are filtered out here.
            if (entry.find("process") != std::string::npos)
                processed.push_back(entry);
        }
        EXPECT_EQ(processed, c.heard) << c.port << " " << c.sourceState;
        Log().clear();
    }
}

TEST_F(DirectorEvaluation, ApplicationPauseReachesPlayingGraphsOnly)
{
    PlayableGraph* playing = MakeGraph();
    m_LastOutput->SetSourcePlayable(Make(playing, "playing"));
    // From here on m_LastOutput belongs to this second graph, which is never played and must
    // therefore hear nothing of the pause.
    PlayableGraph* idle = MakeGraph();
    m_LastOutput->SetSourcePlayable(Make(idle, "idle"));
    playing->Play();
    m_Director->ProcessCommands();
    Log().clear();
    m_Director->NotifyApplicationPause(true);
    m_Director->NotifyApplicationPause(false);
    EXPECT_EQ(Log(), (Strings{"playing app paused", "playing app resumed"}));
}
} // namespace
