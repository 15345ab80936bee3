#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// The director's stages in the player: scripts cannot make graphs yet, so the cases make them in process
// against the player's own director and stage functions.

namespace
{
std::vector<std::string> g_Heard;

class Probe : public Playable
{
public:
    explicit Probe(const char* name) : Playable(kPlayableKindGeneric), m_Name(name) {}
    void PrepareFrame(const PlayableFrameInfo& frame) override
    {
        lastDelta = frame.deltaTime;
        g_Heard.push_back(m_Name + " prepare");
    }
    void Release() override
    {
        g_Heard.push_back(m_Name + " release");
        Playable::Release();
    }
    void OnApplicationPause(bool paused) override { g_Heard.push_back(m_Name + (paused ? " paused" : " resumed")); }
    double lastDelta = -1.0;

private:
    std::string m_Name;
};

struct ProbeGraph
{
    explicit ProbeGraph(int32_t stage)
    {
        graph->SetTimeSource(kTimeSourceGameTime);
        graph->SetUpdateStage(stage);
        ScriptPlayableOutput* output = graph->CreateOutput<ScriptPlayableOutput>("probe");
        EXPECT_EQ(Playable::Connect(child, root, 0, -1), ConnectResult::kConnected);
        output->SetSourcePlayable(root);
        graph->Play();
    }
    PlayableGraph* graph = PlayableGraph::Create();
    Probe* root = graph->CreatePlayable<Probe>("root");
    Probe* child = graph->CreatePlayable<Probe>("child");
};

TEST(PlayerDirector, GraphsRunOnThePlayersStages)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();
    ASSERT_NE(DirectorScheduler::Get(), nullptr);
    for (int slot : {33, 38, 41, 46, 61, 64, 66, 67, 79, 91})
        EXPECT_NE(PlayerLoopCallbacks[slot], nullptr) << slot;
    // Idle stages first.
    for (int frame = 0; frame < 3; ++frame)
        PlatformFrame();

    ProbeGraph probe(2);
    EXPECT_TRUE(g_Heard.empty());
    usleep(10000);
    PlatformFrame();
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"root prepare", "child prepare"}));
    EXPECT_FLOAT_EQ(static_cast<float>(probe.root->lastDelta), GetTimeManager().GetDeltaTime());
    EXPECT_GT(probe.root->GetTime(), 0.0);

    // A stopped world evaluates nothing, but the late clean-up still deletes.
    SetPlayModeActive(false);
    g_Heard.clear();
    const double time = probe.root->GetTime();
    probe.graph->DestroyPlayable(probe.child->GetHandle());
    PlatformFrame();
    EXPECT_EQ(g_Heard, std::vector<std::string>{"child release"});
    EXPECT_EQ(probe.root->GetTime(), time);

    // The render stage runs while rendering is enabled, whether or not the world plays; the player's
    // paused step renders nothing.
    ProbeGraph render(6);
    g_Heard.clear();
    PlatformFrameStep(true);
    EXPECT_TRUE(g_Heard.empty());
    PlatformFrame();
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"root prepare", "child prepare"}));
    SetPlayModeActive(true);

    // The player's pause handling reaches the playables of playing graphs.
    g_Heard.clear();
    SetPlayerPause(true, true);
    SetPlayerPause(false, true);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"root paused", "root paused", "child paused", "root resumed",
                                                 "root resumed", "child resumed"}));

    PlayableGraph::Destroy(probe.graph->GetHandle());
    PlayableGraph::Destroy(render.graph->GetHandle());
    g_Heard.clear();
    PlatformFrame();
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"root release", "root release", "child release"}));
    PlayerShutdown();
}

// Each line "FramePacer frame <n> time <t> delta <d>" of the output.
struct PacedFrame
{
    int frame;
    double time;
    double delta;
};
std::vector<PacedFrame> PacedFrames(const std::string& output)
{
    std::vector<PacedFrame> frames;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        PacedFrame f;
        if (std::sscanf(line.c_str(), "FramePacer frame %d time %lf delta %lf", &f.frame, &f.time, &f.delta) == 3)
            frames.push_back(f);
    }
    return frames;
}

TEST(PlayerDirector, APacedBundleStepsByItsMaximumTimestepAndQuits)
{
    BundleFiles files = SampleFiles();
    // The time manager's "Maximum Allowed Timestep" becomes 0.04; FramePacer quits at frame 20.
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.04"));
    files["level0"] = Serialize(SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 20})"));
    const fs::path bundle = MakeBundle("FramePacer", files, false);

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 60");
    EXPECT_EQ(0, run.status) << run.output;
    const std::vector<PacedFrame> frames = PacedFrames(run.output);
    // Quit at the twentieth update, well before the frame limit.
    ASSERT_EQ(frames.size(), 20u) << run.output;
    // The first two frames are the time manager's start-up frames; from the third on each is one step.
    for (size_t i = 2; i < frames.size(); ++i)
    {
        EXPECT_NEAR(frames[i].delta, 0.04, 1e-4) << "update " << i << "\n" << run.output;
        EXPECT_NEAR(frames[i].time - frames[i - 1].time, 0.04, 1e-3) << "update " << i;
        EXPECT_EQ(frames[i].frame, frames[i - 1].frame + 1);
    }
    EXPECT_EQ(std::string::npos, run.output.find("rror")) << run.output;
}

// The sample runs with the ten stages installed and nothing for them to do.
TEST(PlayerDirector, TheSampleRunsWithTheDirectorStagesIdle)
{
    const PlayerRun run = RunPlayer(PLIMO_SAMPLE_BUNDLE, "-batchmode -frames 10");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("PlayableGraph")) << run.output;
}
} // namespace
