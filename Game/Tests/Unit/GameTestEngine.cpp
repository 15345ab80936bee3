/*
 * Starts the player once for the whole test program on a temporary bundle, under a clock that
 * moves only when a test runs a frame. Before the first test it replaces five engine calls with
 * functions that record their arguments or count the call and then pass it on. Tests run frames
 * and afterwards query those records. The animator records last until ClearAnimatorRecords, while
 * the SetActive count runs on to the end.
 */
#include "Game/Tests/Unit/GameTestEngine.h"

#include "Classes/PlayerCapture.h"

#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Clock/PlatformClock.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <utility>

#include <unistd.h>

// SetUp adds the same name to the script manager's assembly list, so the two must change together.
const brenic::ImageRecord kGameUnitTestImage = {"MarrowtideUnitTests.dll"};

namespace
{
// The audio kit's mixer thread reads the clock too.
std::atomic<uint64_t> s_Ticks{1000000000};
int s_SetActiveCalls = 0;
// The engine's own functions, saved before they are replaced so that the recorders can forward to
// them. They are null until SetUp has run.
void (*s_EngineSetActive)(System::Object*, bool) = nullptr;
void (*s_EngineSetFloat)(System::Object*, int32_t, float) = nullptr;
void (*s_EngineSetBool)(System::Object*, int32_t, bool) = nullptr;
void (*s_EngineSetTrigger)(System::Object*, int32_t) = nullptr;
void (*s_EngineSetSpeed)(System::Object*, float) = nullptr;
// Keyed by the animator's address and the hash of the parameter name. An entry exists only after a
// set, which is how the queries tell "never set" from false or 0.
std::map<std::pair<const System::Object*, int32_t>, float> s_AnimatorFloats;
std::map<std::pair<const System::Object*, int32_t>, bool> s_AnimatorBools;
std::map<std::pair<const System::Object*, int32_t>, int> s_AnimatorTriggers;
std::map<const System::Object*, float> s_AnimatorSpeeds;

uint64_t TestTicks()
{
    // Relaxed order is enough, as readers need only the number itself and no other data is
    // published through it.
    return s_Ticks.load(std::memory_order_relaxed);
}

void CountingSetActive(System::Object* self, bool value)
{
    // Counts requests, not changes: setting an object to the state it already has counts too.
    ++s_SetActiveCalls;
    s_EngineSetActive(self, value);
}

void RecordingSetFloat(System::Object* self, int32_t id, float value)
{
    // Recorded before forwarding, so the value is kept whatever the engine then does with it.
    s_AnimatorFloats[{self, id}] = value;
    s_EngineSetFloat(self, id, value);
}

void RecordingSetBool(System::Object* self, int32_t id, bool value)
{
    s_AnimatorBools[{self, id}] = value;
    s_EngineSetBool(self, id, value);
}

void RecordingSetTrigger(System::Object* self, int32_t id)
{
    ++s_AnimatorTriggers[{self, id}];
    s_EngineSetTrigger(self, id);
}

void RecordingSetSpeed(System::Object* self, float value)
{
    s_AnimatorSpeeds[self] = value;
    s_EngineSetSpeed(self, value);
}

// The lookup must come before the replacement, or it could return the recorder, which would then
// call itself without end. A failed lookup returns before the recorder is installed, so no
// recorder forwards to a null pointer. F ties the saved pointer and the recorder to one signature,
// but nothing checks that signature against the name.
template <typename F>
void Intercept(const char* name, F*& engine, F* recorder)
{
    engine = reinterpret_cast<F*>(brenic::ResolveInternalCall(name));
    ASSERT_NE(engine, nullptr) << name;
    brenic::AddInternalCall(name, recorder);
}

int32_t Hash(const char* name)
{
    return PlimoEngine::Animator::StringToHash(brenic::Strings::FromUtf8(name));
}

class GameEngine : public testing::Environment
{
public:
    void SetUp() override
    {
        BundleFiles files = SampleFiles();
        const std::string game = "\"Marrowtide.dll\"";
        // Turns "Marrowtide.dll" into "Marrowtide.dll", "MarrowtideUnitTests.dll". The quotes are
        // part of the searched text, so a longer name that merely contains it is not matched.
        files["globalgamemanagers"] =
            Serialize(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"),
                               game, game + ", \"MarrowtideUnitTests.dll\""));
        // The process id keeps test programs that run at the same time in separate directories.
        m_Bundle = MakeBundle("Game-" + std::to_string(getpid()), files, false);
        // The data root and the clock are set before the player starts, so start-up already uses
        // them.
        SetSandboxDataRootOverride((m_Bundle / "UserData").c_str());
        SetPlatformTickSource(&TestTicks);
        StartPlayerInProcess(m_Bundle.c_str());
        PlatformLoadFirstScene();
        // Every managed call site resolves on its first call: the counter is in place before it.
        const char* const kSetActive = "PlimoEngine.GameObject::SetActive(System.Boolean)";
        s_EngineSetActive =
            reinterpret_cast<void (*)(System::Object*, bool)>(brenic::ResolveInternalCall(kSetActive));
        ASSERT_NE(s_EngineSetActive, nullptr);
        brenic::AddInternalCall(kSetActive, &CountingSetActive);
        const char* const kSetFloat = "PlimoEngine.Animator::SetFloatID(System.Int32,System.Single)";
        s_EngineSetFloat = reinterpret_cast<void (*)(System::Object*, int32_t, float)>(
            brenic::ResolveInternalCall(kSetFloat));
        ASSERT_NE(s_EngineSetFloat, nullptr);
        brenic::AddInternalCall(kSetFloat, &RecordingSetFloat);
        Intercept("PlimoEngine.Animator::SetBoolID(System.Int32,System.Boolean)", s_EngineSetBool,
                  &RecordingSetBool);
        Intercept("PlimoEngine.Animator::SetTriggerID(System.Int32)", s_EngineSetTrigger,
                  &RecordingSetTrigger);
        Intercept("PlimoEngine.Animator::set_speed(System.Single)", s_EngineSetSpeed, &RecordingSetSpeed);
        // The recorders are in place by now, so calls made in these two frames are recorded before
        // the first test begins.
        RunFrames(2);
    }
    void TearDown() override
    {
        // The player shuts down while its data root and bundle still exist; only then is the
        // directory removed.
        PlayerShutdown();
        SetSandboxDataRootOverride(nullptr);
        fs::remove_all(m_Bundle);
    }

private:
    fs::path m_Bundle;
};

// The variable exists for its initialiser, which registers the environment before main runs. The
// test framework owns the object and deletes it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new GameEngine);
} // namespace

// The cases' engine runs in this process, not in the player, so the test scripts linked here save no frame.
uint64_t PlayerCaptureThisFrame()
{
    return 0;
}

void RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        RunFrameOf(20000000);
}

// Time moves before the frame runs, so that frame sees the whole step. RunFrames(2) advances the
// clock by 40000000 ns in all.
void RunFrameOf(uint64_t nanoseconds)
{
    s_Ticks.fetch_add(nanoseconds, std::memory_order_relaxed);
    PlatformBeforeFrame();
    PlatformFrame();
}

brenic::Ref<PlimoEngine::GameObject> NewObject(const char* name)
{
    return PlimoEngine::GameObject::New(brenic::Strings::FromUtf8(name));
}

float LastAnimatorFloat(brenic::Ref<PlimoEngine::Animator> animator, const char* name)
{
    const int32_t id = PlimoEngine::Animator::StringToHash(brenic::Strings::FromUtf8(name));
    const auto found = s_AnimatorFloats.find({animator.GetObject(), id});
    // NaN equals nothing, itself included, so an equality check against a float that was never set
    // fails.
    return found == s_AnimatorFloats.end() ? std::nanf("") : found->second;
}

int LastAnimatorBool(brenic::Ref<PlimoEngine::Animator> animator, const char* name)
{
    // Uses find, because indexing the map would add an entry and make an unset bool look like
    // false.
    const auto found = s_AnimatorBools.find({animator.GetObject(), Hash(name)});
    return found == s_AnimatorBools.end() ? -1 : static_cast<int>(found->second);
}

int AnimatorTriggerCount(brenic::Ref<PlimoEngine::Animator> animator, const char* name)
{
    const auto found = s_AnimatorTriggers.find({animator.GetObject(), Hash(name)});
    return found == s_AnimatorTriggers.end() ? 0 : found->second;
}

float LastAnimatorSpeed(brenic::Ref<PlimoEngine::Animator> animator)
{
    const auto found = s_AnimatorSpeeds.find(animator.GetObject());
    return found == s_AnimatorSpeeds.end() ? std::nanf("") : found->second;
}

void ClearAnimatorRecords()
{
    s_AnimatorFloats.clear();
    s_AnimatorBools.clear();
    s_AnimatorTriggers.clear();
    s_AnimatorSpeeds.clear();
}

brenic::Ref<Marrowtide::FloatingTextQueue> AddHeldTextQueue(brenic::Ref<PlimoEngine::GameObject> owner)
{
    brenic::Ref<Marrowtide::FloatingTextQueue> queue = owner->AddComponent<Marrowtide::FloatingTextQueue>();
    queue->set_enabled(false);
    return queue;
}

// Reads the queue by turning it once round: each entry is taken from the front and put back at the
// end. With A, B, C the queue becomes B, C, A, then C, A, B, then A, B, C again. The full count of
// steps is needed to restore the order.
std::vector<std::string> QueuedTexts(brenic::Ref<Marrowtide::FloatingTextQueue> queue)
{
    std::vector<std::string> texts;
    const int32_t count = queue->queue->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Marrowtide::QueuedText entry = queue->queue->Dequeue();
        texts.push_back(brenic::Strings::ToUtf8(entry.text).c_str());
        queue->queue->Enqueue(entry);
    }
    return texts;
}

// The delayed entries can be read by index, so nothing has to be taken out.
std::vector<std::string> DelayedTexts(brenic::Ref<Marrowtide::FloatingTextQueue> queue)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < queue->delayed->get_Count(); ++i)
        texts.push_back(brenic::Strings::ToUtf8(queue->delayed->get_Item(i).text).c_str());
    return texts;
}

// The total includes calls from start-up and earlier tests, so a test compares the values before
// and after its own step.
int EngineSetActiveCalls()
{
    return s_SetActiveCalls;
}
