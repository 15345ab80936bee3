#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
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

// A pacer script in a bundle whose time manager steps by 0.04 at most.
const char kPacedObjects[] = R"(,
  {"localIdentifier": 30, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 31}}, {"component": {"fileID": 0, "pathID": 32}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Pacer"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 31, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 30}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 29, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "FramePacer", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "FramePacer", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 32, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 30}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 29}},
    {"name": "m_Name", "type": "string", "value": "", "align": true},
    {"name": "quitAtFrame", "type": "int", "value": 20}]}
)";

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
    std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    managers = Replaced(managers, "\"value\": 0.3333333", "\"value\": 0.04");
    managers = Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\"");
    files["globalgamemanagers"] = Serialize(managers);
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'), kPacedObjects);
    files["level0"] = Serialize(level);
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
