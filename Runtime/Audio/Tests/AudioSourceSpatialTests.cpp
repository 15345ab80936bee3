#include "Runtime/Audio/Tests/AudioSourceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The source's own 3-D arithmetic: rolloff, doppler, reverb send, and what reaches the channel.

namespace
{
class AudioSourceSpatial : public soundtests::AudioSourceKit
{
};

// Gains over distance for the three rolloff modes.
TEST_F(AudioSourceSpatial, TheRolloffModesGiveTheirGains)
{
    struct Case
    {
        const char* name;
        int mode;
        float minDistance;
        float maxDistance;
        float rolloffScale;
        float distance;
        float gain;
    };
    const Case cases[] = {
        {"logarithmic at 2", AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 1.0f, 2.0f, 0.5f},
        {"logarithmic inside the minimum", AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 1.0f, 0.5f, 1.0f},
        {"logarithmic at 0", AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 1.0f, 0.0f, 1.0f},
        {"logarithmic, scale 2, at 3", AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 2.0f, 3.0f, 0.2f},
        {"linear halfway", AudioSource::kRolloffLinear, 1.0f, 11.0f, 1.0f, 6.0f, 0.5f},
        {"linear beyond the maximum", AudioSource::kRolloffLinear, 1.0f, 11.0f, 1.0f, 20.0f, 0.0f},
        {"linear with max = min", AudioSource::kRolloffLinear, 4.0f, 4.0f, 1.0f, 100.0f, 1.0f},
        {"custom halfway", AudioSource::kRolloffCustom, 1.0f, 10.0f, 1.0f, 5.0f, 0.5f},
        {"custom with max 0", AudioSource::kRolloffCustom, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {"unknown mode", 7, 1.0f, 500.0f, 1.0f, 40.0f, 1.0f},
    };
    AudioSource& source = NewSource();
    source.rolloffCustomCurve.AddKey(Keyframe<float>(0.0f, 1.0f));
    source.rolloffCustomCurve.AddKey(Keyframe<float>(1.0f, 0.0f));
    source.rolloffCustomCurve.MakeLinear();
    source.rolloffCustomCurve.InvalidateCache();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        source.rolloffMode = c.mode;
        source.MinDistance = c.minDistance;
        source.MaxDistance = c.maxDistance;
        m_Manager->SetRolloffScale(c.rolloffScale);
        EXPECT_NEAR(source.CalculateRolloff(c.distance), c.gain, 1e-6f);
    }
    m_Manager->SetRolloffScale(1.0f);
}

// Doppler from the velocity along the line to the listener, limited below by 1e-6; a 2-D source keeps
// pitch 1.
TEST_F(AudioSourceSpatial, DopplerPitchFollowsTheSpeedAwayFromTheListener)
{
    struct Case
    {
        const char* name;
        float speedAway;
        float blend;
        float pitch;
    };
    const Case cases[] = {
        {"34 units/s away", 34.0f, 1.0f, 0.9f},     {"340 units/s away", 340.0f, 1.0f, 1e-6f},
        {"faster than sound", 680.0f, 1.0f, 1e-6f}, {"2-D", 340.0f, 0.0f, 1.0f},
        {"half 3-D, 34 away", 34.0f, 0.5f, 0.95f},
    };
    NewListener();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 10.0f));
        source.panLevelCustomCurve.GetKeys()[0].value = c.blend;
        source.panLevelCustomCurve.InvalidateCache();
        source.UpdateParameterCache();
        // One frame of 0.02 s.
        MoveTo(source, Vector3f(0.0f, 0.0f, 10.0f + c.speedAway * 0.02f));
        source.UpdateParameterCache();
        EXPECT_NEAR(source.GetParameterCache().velocity.z, c.speedAway, c.speedAway * 1e-4f);
        EXPECT_NEAR(source.GetParameterCache().dopplerPitch, c.pitch, 1e-5f);
    }
}

// The reverb send in millibels from the mix curve's value.
TEST_F(AudioSourceSpatial, TheReverbZoneMixBecomesARoomLevel)
{
    const std::pair<float, int> cases[] = {
        {1.1f, 1000}, {0.5f, -602}, {2.0f, 1000}, {1.0625f, 625}, {1.0f, 0}};
    AudioSource& source = NewSource();
    for (const auto& [mix, room] : cases)
    {
        SCOPED_TRACE(mix);
        source.reverbZoneMixCustomCurve.GetKeys()[0].value = mix;
        source.reverbZoneMixCustomCurve.InvalidateCache();
        source.UpdateParameterCache();
        EXPECT_EQ(source.GetParameterCache().reverbRoomLevel, room);
    }
    // Nothing positive leaves the level as it was.
    source.reverbZoneMixCustomCurve.GetKeys()[0].value = 0.0f;
    source.UpdateParameterCache();
    EXPECT_EQ(source.GetParameterCache().reverbRoomLevel, 0);
}

// Without a listener the distance is 0: full gain, curves read at 0.
TEST_F(AudioSourceSpatial, WithoutAListenerTheDistanceIs0)
{
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 30.0f));
    source.MaxDistance = 100.0f;
    source.panLevelCustomCurve.RemoveKeyRange(0, 1);
    source.panLevelCustomCurve.AddKey(Keyframe<float>(0.0f, 0.25f));
    source.panLevelCustomCurve.AddKey(Keyframe<float>(1.0f, 1.0f));
    source.panLevelCustomCurve.MakeLinear();
    source.panLevelCustomCurve.InvalidateCache();
    source.UpdateParameterCache();
    EXPECT_EQ(source.GetParameterCache().distance, 0.0f);
    EXPECT_EQ(source.GetParameterCache().attenuation, 1.0f);
    EXPECT_FLOAT_EQ(source.GetParameterCache().spatialBlendLevel, 0.25f);

    NewListener();
    source.UpdateParameterCache();
    EXPECT_FLOAT_EQ(source.GetParameterCache().distance, 30.0f);
    EXPECT_NEAR(source.GetParameterCache().attenuation, 1.0f / 30.0f, 1e-6f);
    EXPECT_NEAR(source.GetParameterCache().spatialBlendLevel, 0.25f + 0.75f * 0.3f, 1e-5f);
}

std::vector<std::string> s_CacheCalls;
void RecordCacheCall(const char* call)
{
    s_CacheCalls.push_back(call);
}

// The cache reaches the kit channel in a fixed order; the attenuation waits for the kit's rolloff query.
TEST_F(AudioSourceSpatial, TheCacheReachesTheChannelInOrder)
{
    NewListener();
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 4.0f), &clip);
    source.Play(0.0);
    Frame();
    SoundChannelInstance* channel = source.GetMainChannel().GetInstance();
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    source.Pan2D = 0.5f;
    source.UpdateParameterCache();
    s_CacheCalls.clear();
    audiokit::testing::SetChannelCallObserver(&RecordCacheCall);
    source.ApplyCacheToChannel(*channel);
    audiokit::testing::SetChannelCallObserver(nullptr);
    const std::vector<std::string> expected = {
        "set3DAttributes",     "set3DPanLevel", "set3DSpread",       "setPan",    "set3DMinMaxDistance",
        "setReverbProperties", "setFrequency",  "set3DDopplerLevel", "setVolume", "setMute",
        "setPriority"};
    EXPECT_EQ(s_CacheCalls, expected);
    EXPECT_FLOAT_EQ(channel->m_RolloffAttenuation.load(), 0.25f);
    float pan = 0.0f;
    channel->GetFMODChannel()->getPan(&pan);
    EXPECT_EQ(pan, 0.5f);

    // Asking for spatialization while no spatializer exists is a new revision each time; the channel
    // takes it with the cache.
    const int32_t revision = source.GetSpatializationRevision();
    source.SetSpatialize(true);
    source.SetSpatialize(true);
    source.SetSpatialize(false);
    source.SetSpatialize(false);
    EXPECT_EQ(source.GetSpatializationRevision(), revision + 3);
    source.ApplyCacheToChannel(*channel);
    EXPECT_EQ(channel->m_SpatializationRevision, revision + 3);
}

// Each frame a channel is told only what it does not hold yet: a still source sends its pitch and
// volume alone, a moved one its position too, and a changed setting reaches the kit.
TEST_F(AudioSourceSpatial, EachFrameTheChannelIsToldOnlyWhatChanged)
{
    NewListener();
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 4.0f), &clip);
    source.Play(0.0);
    Frame();
    SoundChannelInstance* channel = source.GetMainChannel().GetInstance();
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    // The first updates settle the velocity.
    source.UpdateChannels();
    source.UpdateChannels();

    audiokit::testing::SetChannelCallObserver(&RecordCacheCall);
    s_CacheCalls.clear();
    source.UpdateChannels();
    EXPECT_EQ(s_CacheCalls, (std::vector<std::string>{"setFrequency", "setVolume"}));

    s_CacheCalls.clear();
    source.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 0.0f, 4.0f));
    source.Pan2D = -0.5f;
    source.Priority = 7;
    source.UpdateChannels();
    EXPECT_EQ(s_CacheCalls, (std::vector<std::string>{"set3DAttributes", "setPan", "setFrequency", "setVolume",
                                                      "setPriority"}));
    audiokit::testing::SetChannelCallObserver(nullptr);
    float pan = 0.0f;
    channel->GetFMODChannel()->getPan(&pan);
    EXPECT_EQ(pan, -0.5f);
    int priority = 0;
    channel->GetFMODChannel()->getPriority(&priority);
    EXPECT_EQ(priority, 7);
}
} // namespace
