#include "Runtime/Audio/Filters/ScriptAudioBufferPool.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Audio/Tests/FilterStandIns.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// Script filters on the running kit: what the script is handed, what reaches the output, and the pool
// of managed arrays behind them.

namespace
{
class ScriptFilter : public soundtests::AudioSourceKit
{
protected:
    void SetUp() override
    {
        soundtests::AudioSourceKit::SetUp();
        m_Bridge.Install();
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        m_GameObjects.clear();
        m_Bridge.Uninstall();
        soundtests::AudioSourceKit::TearDown();
    }
    // A looping 2-D tone whose game object's transform stands for a filter script.
    AudioSource& FilteredTone(AudioCustomFilter*& filter)
    {
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &ToneClip());
        source.SetLoop(true);
        filter = &m_Bridge.AddFilter(*source.GetGameObject().QueryComponent<Transform>());
        return source;
    }
    // The peak of one channel of the last block mixed.
    float LastBlockPeak(int channel) const
    {
        const size_t frames = m_Sink.FrameCount();
        float peak = 0.0f;
        for (size_t frame = frames - 1024; frame < frames; ++frame)
            peak = std::max(peak, std::fabs(m_Sink.Samples()[frame * 2 + static_cast<size_t>(channel)]));
        return peak;
    }
    void PlayFrames(AudioSource& source, int frames)
    {
        source.Play(0.0);
        for (int i = 0; i < frames; ++i)
            Frame();
    }

    filterstandins::Bridge m_Bridge;
};

// A filter in the wet group hears the channels and its block reaches the output; with BypassEffects the
// dry group goes straight to the output and the filter hears silence.
TEST_F(ScriptFilter, TheSourcesFilterShapesItsSoundUnlessEffectsAreBypassed)
{
    NewListener();
    for (const bool bypass : {false, true})
    {
        SCOPED_TRACE(bypass ? "bypassed" : "filtered");
        AudioCustomFilter* filter = nullptr;
        AudioSource& source = FilteredTone(filter);
        source.BypassEffects = bypass;
        PlayFrames(source, 4);
        ASSERT_NE(filter->GetDSP(), nullptr);
        // The component is enabled: its unit joins unbypassed, as the bridge leaves it.
        filter->GetDSP()->setBypass(false);
        PlayFrames(source, 4);
        EXPECT_GT(LastBlockPeak(1), 0.05f);
        if (bypass)
        {
            EXPECT_GT(LastBlockPeak(0), 0.05f);
            EXPECT_EQ(m_Bridge.lastPeak.load(), 0.0f);
        }
        else
        {
            EXPECT_EQ(LastBlockPeak(0), 0.0f);
            EXPECT_GT(m_Bridge.lastPeak.load(), 0.05f);
            EXPECT_EQ(m_Bridge.lastLength.load(), 1024 * 2);
            EXPECT_EQ(m_Bridge.lastChannels.load(), 2);
        }
        source.Stop(true);
        m_Bridge.RemoveFilter(*source.GetGameObject().QueryComponent<Transform>());
    }
}

// The script is asked only while its component is enabled, and a raise leaves the block as it came in.
TEST_F(ScriptFilter, ADisabledOrRaisingScriptLeavesTheBlockAlone)
{
    AudioSource& owner = NewSource();
    AudioCustomFilter& filter = m_Bridge.AddFilter(owner);
    float in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case
    {
        const char* name;
        bool enabled;
        bool raise;
        float expectedFirst;
        int calls;
    };
    const Case cases[] = {
        {"disabled", false, false, -1.0f, 0},
        {"raising", true, true, 1.0f, 1},
        {"filtering", true, false, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A disabled source releases its game object's filter units: the unit is made after.
        owner.SetEnabled(c.enabled);
        audiokit::DSP* dsp = filter.GetOrCreateDSP();
        ASSERT_NE(dsp, nullptr);
        m_Bridge.raise = c.raise;
        m_Bridge.calls = 0;
        float out[8];
        std::fill(out, out + 8, -1.0f);
        dsp->m_Description.read(&dsp->m_State, in, out, 4, 2, 2);
        EXPECT_EQ(m_Bridge.calls.load(), c.calls);
        EXPECT_EQ(out[0], c.expectedFirst);
        EXPECT_EQ(out[1], c.enabled ? 2.0f : -1.0f);
        EXPECT_FALSE(filter.IsInCallback());
    }
    m_Bridge.raise = false;
}

// Another DSP block length gives the script arrays of the new size.
TEST_F(ScriptFilter, TheArrayFollowsTheKitsBlockLength)
{
    NewListener();
    AudioConfiguration configuration = m_Manager->GetRequestedConfiguration();
    configuration.dspBufferSize = 256;
    m_Manager->SetRequestedConfiguration(configuration);
    m_Manager->ReloadFMOD();
    AudioCustomFilter* filter = nullptr;
    AudioSource& source = FilteredTone(filter);
    PlayFrames(source, 1);
    filter->GetDSP()->setBypass(false);
    PlayFrames(source, 2);
    EXPECT_EQ(m_Bridge.lastLength.load(), 256 * 2);
}

// The kit's reload takes every filter's unit away and gives it back with the bypass it had; a filter
// destroyed while its source plays it directly stops that source first.
TEST_F(ScriptFilter, UnitsFollowReloadsAndDestruction)
{
    NewListener();
    for (const bool bypass : {false, true})
    {
        SCOPED_TRACE(bypass);
        AudioCustomFilter* filter = nullptr;
        AudioSource& source = FilteredTone(filter);
        PlayFrames(source, 1);
        filter->GetDSP()->setBypass(bypass);
        m_Manager->ReloadFMOD();
        ASSERT_NE(filter->GetDSP(), nullptr);
        bool restored = !bypass;
        filter->GetDSP()->getBypass(&restored);
        EXPECT_EQ(restored, bypass);
        source.Stop(true);
        m_Bridge.RemoveFilter(*source.GetGameObject().QueryComponent<Transform>());
    }

    AudioSource& player = NewSource();
    Transform& component = *player.GetGameObject().QueryComponent<Transform>();
    m_Bridge.AddFilter(component);
    player.Play(0.0);
    Frame();
    ASSERT_TRUE(player.IsPlaying());
    m_Bridge.RemoveFilter(component);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetPlayingDSP(), nullptr);
}

class ScriptBufferPool : public ScriptFilter
{
protected:
    static ScriptAudioBufferPool& PoolAfterScriptReload()
    {
        EngineCallbackHub::Get().didReloadAllScripts.Invoke();
        return GetAudioManagerPtr()->GetScriptBufferPool();
    }
};

// The filter array holds the kit's block for its widest layout, the PCM array 4096 floats; the cached
// array answers its own length only, and a script reload re-creates both.
TEST_F(ScriptBufferPool, ArraysAreSizedForTheWidestBlockAndReused)
{
    ScriptAudioBufferPool& pool = PoolAfterScriptReload();
    // The manager starts the kit with 1024-sample blocks, 2 output and 8 input channels.
    EXPECT_EQ(pool.GetFilterArrayLength(), 1024 * 8);
    EXPECT_EQ(pool.GetPCMArrayLength(), 4096);

    void* cached = pool.GetFilterArray(8192);
    EXPECT_EQ(pool.GetFilterArray(8192), cached);
    void* other = pool.GetFilterArray(2048);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, cached);
    EXPECT_EQ(static_cast<filterstandins::FloatArray*>(other)->samples.size(), 2048u);
    EXPECT_EQ(pool.GetFilterArray(8192), cached);
    void* pcm = pool.GetPCMArray(4096);
    EXPECT_EQ(pool.GetPCMArray(4096), pcm);
    EXPECT_EQ(static_cast<filterstandins::FloatArray*>(pool.GetPCMArray(100))->samples.size(), 100u);

    EXPECT_EQ(&PoolAfterScriptReload(), &pool);
    EXPECT_NE(pool.GetFilterArray(8192), cached);

    // The widest layout counts, whichever side it is on.
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System_Create(&system), audiokit::kOK);
    ASSERT_EQ(system->setDSPBufferSize(1024, 4), audiokit::kOK);
    ASSERT_EQ(system->setSoftwareFormat(48000, audiokit::kFormatPCMFloat, 0, 6, 0), audiokit::kOK);
    ASSERT_EQ(system->init(8, 0, nullptr), audiokit::kOK);
    EXPECT_EQ(ScriptAudioBufferPool::FilterArrayLength(*system), 6144);
    system->release();
}

TEST_F(ScriptBufferPool, WithAudioDisabledThePoolHoldsNoArrays)
{
    m_Manager->SetDisableAudio(true);
    const size_t made = m_Bridge.ArraysMade();
    ScriptAudioBufferPool pool;
    EXPECT_EQ(pool.GetFilterArrayLength(), 0);
    EXPECT_EQ(pool.GetPCMArrayLength(), 0);
    EXPECT_EQ(m_Bridge.ArraysMade(), made);
    m_Manager->SetDisableAudio(false);
}

// Re-allocation on the main thread never swaps an array out while the mixer thread holds it.
TEST_F(ScriptBufferPool, ReallocationWaitsForTheMixerThreadsUse)
{
    ScriptAudioBufferPool& pool = PoolAfterScriptReload();
    const int32_t length = pool.GetFilterArrayLength();
    std::atomic<bool> stop{false};
    std::thread mixer(
        [&]
        {
            while (!stop.load())
            {
                Mutex::AutoLock lock(pool.GetFilterMutex());
                auto* array = static_cast<filterstandins::FloatArray*>(pool.GetFilterArray(length));
                array->samples[0] += 1.0f;
                array->samples[static_cast<size_t>(length) - 1] = array->samples[0];
            }
        });
    for (int i = 0; i < 50; ++i)
        pool.Allocate();
    stop = true;
    mixer.join();
    EXPECT_EQ(pool.GetFilterArrayLength(), length);
}
} // namespace
