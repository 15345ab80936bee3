/*
 * Checks sound channels by comparing what the instance was told with what the kit channel reports.
 * A test starts from the tone that SetUp loads and takes a channel in one of two ways:
 * SoundChannel::Create gives one without a kit channel until SetFMODChannel hands it over, while
 * CreateChannel on the loaded sound attaches one at once. Kit calls are recorded by name into one
 * shared vector through a global observer, so a test clears the vector and removes the observer
 * around the calls it wants to see.
 */
#include "Runtime/Audio/Tests/SoundTestFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

// Sound channels: what is set before the kit channel exists waits in the buffer and goes out in its
// order; what is set after goes out at once, clamped; deferred positions, Stop and the kit's callbacks.

namespace
{
using soundtests::SoundKit;

// Lives outside the fixture because the observer is a plain function pointer and cannot carry a
// test object. It outlasts each test, so SetUp empties it.
std::vector<std::string> s_ChannelCalls;
void RecordChannelCall(const char* call)
{
    s_ChannelCalls.push_back(call);
}

class SoundChannelTest : public SoundKit
{
protected:
    void SetUp() override
    {
        SoundKit::SetUp();
        // Without the non-blocking flag the sound is loaded when GetHandle returns, so KitChannel
        // can use its kit sound at once.
        m_Sound = Sounds().GetHandle(ToneResource("SoundChannelTone.resS"), 0,
                                     0x52 | audiokit::kModeCreateSample, 0, nullptr);
        ASSERT_EQ(m_Sound.GetLoadState(), SoundHandle::kLoadStateLoaded);
        s_ChannelCalls.clear();
    }
    void TearDown() override
    {
        // Released while the sound manager still exists; SoundKit::TearDown destroys the audio
        // manager.
        m_Sound.Release();
        SoundKit::TearDown();
    }
    // A kit channel of the tone, paused, not yet given to any instance.
    audiokit::Channel* KitChannel()
    {
        audiokit::Channel* channel = nullptr;
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed play is only
        // recorded and the caller still gets the pointer.
        EXPECT_EQ(Kit().playSound(-1, m_Sound.GetInstance()->m_Sound, true, &channel), audiokit::kOK);
        return channel;
    }

    SoundHandle m_Sound;
};

TEST_F(SoundChannelTest, BufferedParametersGoOutOnceEachInTheTablesOrderThenVolumePitchAndPause)
{
    SoundChannel channel = SoundChannel::Create(m_Sound, true);
    SoundChannelInstance& instance = *channel.GetInstance();
    EXPECT_TRUE(instance.isVirtual());
    EXPECT_FALSE(instance.isPlaying());
    EXPECT_EQ(instance.GetPositionMS(), 0u);
    // Set in another order than the table's, the spread twice.
    instance.set3DSpread(90.0f);
    instance.set3DMinMaxDistance(2.0f, 20.0f);
    instance.setPan(0.5f);
    instance.setDelay(audiokit::kDelayDSPClockEnd, 0, 900);
    instance.setDelay(audiokit::kDelayDSPClockStart, 0, 100);
    instance.setPriority(7);
    instance.SetLoop(true);
    instance.setMute(true);
    instance.set3DAttributes({1, 2, 3}, {0, 0, 0});
    instance.set3DPanLevel(0.5f);
    instance.set3DSpread(45.0f);
    // Volume and pitch are plain fields rather than buffered setters; they reach the kit when the
    // parameters are applied.
    instance.m_Volume = 0.5f;
    instance.m_Pitch = 2.0f;

    audiokit::testing::SetChannelCallObserver(&RecordChannelCall);
    instance.SetFMODChannel(KitChannel());
    audiokit::testing::SetChannelCallObserver(nullptr);
    // setDelay appears twice because the start and end clocks are kept apart, while the second
    // spread replaced the first and goes out once. setMode carries the loop flag. KitChannel runs
    // under the observer too, so playing the sound must record nothing.
    const std::vector<std::string> expected = {"setCallback",   "setMute",         "setMode",
                                               "setPriority",   "setDelay",        "setDelay",
                                               "setPan",        "set3DAttributes", "set3DMinMaxDistance",
                                               "set3DPanLevel", "set3DSpread",     "setVolume",
                                               "setFrequency",  "setPaused"};
    EXPECT_EQ(s_ChannelCalls, expected);
    audiokit::Channel* kit = instance.GetFMODChannel();
    float spread = 0.0f, frequency = 0.0f;
    kit->get3DSpread(&spread);
    kit->getFrequency(&frequency);
    EXPECT_EQ(spread, 45.0f);
    // The tone's 48000 Hz times the pitch of 2.0.
    EXPECT_EQ(frequency, 96000.0f);
    unsigned mode = 0;
    kit->getMode(&mode);
    EXPECT_TRUE(mode & audiokit::kModeLoopNormal);

    // The delay answers from the buffer, whatever the kit holds now.
    kit->setDelay(audiokit::kDelayDSPClockStart, 5, 5);
    // Three different values tell the sources apart: 9 means the outputs were not written, 5 that
    // the kit answered, 0 and 100 that the buffer did.
    uint32_t high = 9, low = 9;
    EXPECT_EQ(instance.getDelay(audiokit::kDelayDSPClockStart, &high, &low), audiokit::kOK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 100u);
    // Once attached, a setter goes out at once and nothing is replayed.
    s_ChannelCalls.clear();
    audiokit::testing::SetChannelCallObserver(&RecordChannelCall);
    instance.setPan(-0.5f);
    instance.ApplyBufferedParameters();
    audiokit::testing::SetChannelCallObserver(nullptr);
    // setPan comes from the setter alone; a second one would mean it was also left waiting in the
    // buffer. Volume, frequency and pause are sent again by each apply.
    EXPECT_EQ(s_ChannelCalls, (std::vector<std::string>{"setPan", "setVolume", "setFrequency", "setPaused"}));
    channel->Stop();
}

TEST_F(SoundChannelTest, AnAttachedChannelSendsItsDistancesSpreadAndPanLevelClamped)
{
    SoundChannel channel = m_Sound.CreateChannel(true);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    audiokit::Channel* kit = channel->GetFMODChannel();
    const struct
    {
        // The minimum is raised to 0 first and the maximum then to the minimum: -1 and 5 go out as
        // 0 and 5, 10 and 5 as 10 and 10.
        float minimum, maximum, sentMinimum, sentMaximum;
    } distances[] = {{-1.0f, 5.0f, 0.0f, 5.0f}, {10.0f, 5.0f, 10.0f, 10.0f}, {2.0f, 3.0f, 2.0f, 3.0f}};
    for (const auto& d : distances)
    {
        // A fresh capture for each row shows that clamping logs nothing.
        LogCapture capture;
        EXPECT_EQ(channel->set3DMinMaxDistance(d.minimum, d.maximum), audiokit::kOK);
        EXPECT_TRUE(capture.Entries().empty());
        float minimum = -9.0f, maximum = -9.0f;
        kit->get3DMinMaxDistance(&minimum, &maximum);
        EXPECT_EQ(minimum, d.sentMinimum);
        EXPECT_EQ(maximum, d.sentMaximum);
    }
    float spread = 0.0f, level = 1.0f;
    channel->set3DSpread(400.0f);
    channel->set3DPanLevel(-0.5f);
    kit->get3DSpread(&spread);
    kit->get3DPanLevel(&level);
    EXPECT_EQ(spread, 360.0f);
    EXPECT_EQ(level, 0.0f);
    // The buffer keeps what was asked for.
    EXPECT_EQ(channel->m_Buffer.spread, 400.0f);
    // The minimum of the table's last row, the latest one set.
    EXPECT_EQ(channel->m_Buffer.minDistance, 2.0f);
    channel->Stop();
}

TEST_F(SoundChannelTest, APositionTheKitIsNotReadyForIsAppliedByALaterUpdate)
{
    SoundChannel channel = m_Sound.CreateChannel(true);
    // Arms a single failure, so the first attempt is refused and the retry in UpdateChannels gets
    // through. The caller sees kOK and no log entry either way.
    audiokit::testing::FailNextCall(audiokit::testing::kCallSetPosition, audiokit::kErrNotReady);
    LogCapture capture;
    EXPECT_EQ(channel->SetPositionPCM(480), audiokit::kOK);
    EXPECT_TRUE(capture.Entries().empty());
    unsigned position = 1;
    channel->GetFMODChannel()->getPosition(&position, audiokit::kTimeUnitPCM);
    EXPECT_EQ(position, 0u);
    // Called directly instead of through Frame; the channel is also paused, so the position read
    // back is exactly the one asked for.
    Sounds().UpdateChannels();
    channel->GetFMODChannel()->getPosition(&position, audiokit::kTimeUnitPCM);
    EXPECT_EQ(position, 480u);
    // 480 frames at 48000 Hz are 10 ms.
    EXPECT_EQ(channel->GetPositionMS(), 10u);
    // Any other failure is reported as the kit call's result.
    EXPECT_EQ(channel->SetPositionPCM(100000), audiokit::kOK);
    // The tone has only 4800 frames, so the kit refuses 100000. The refusal goes to the log, while
    // the setter still returns kOK.
    ASSERT_EQ(capture.Entries().size(), 1u);
    const std::string message = capture.Entries()[0].message;
    // rfind with position 0 tests for a prefix. The text between the two matched pieces is left
    // open.
    EXPECT_EQ(message.rfind("Runtime/Audio/sound/SoundChannel(", 0), 0u) << message;
    EXPECT_NE(message.find(std::string(") : Error executing result (") +
                           audiokit::ErrorString(audiokit::kErrInvalidParam) + ")"),
              std::string::npos)
        << message;
    channel->Stop();
}

TEST_F(SoundChannelTest, StopWithoutAKitChannelAndTheEndCallbackCutEveryHandleOffAtOnce)
{
    SoundChannel channel = SoundChannel::Create(m_Sound, true);
    SoundChannel copy = channel;
    channel->Stop();
    EXPECT_FALSE(channel.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_TRUE(m_Sound.GetInstance()->m_Channels.IsEmpty());

    // A playing channel ends with its sound: the kit's END callback destroys the instance.
    channel = m_Sound.CreateChannel(false);
    copy = channel;
    ASSERT_TRUE(channel.IsValid());
    channel->SetLoop(false);
    // Kept as a raw kit pointer, because the instance that holds it is gone by the time it is
    // asked again.
    audiokit::Channel* kit = channel->GetFMODChannel();
    // Stops as soon as the handle is cut off; the limit of ten frames turns a callback that does
    // not come into a failure instead of a hang.
    for (int i = 0; i < 10 && copy.IsValid(); ++i)
        Frame();
    EXPECT_FALSE(copy.IsValid());
    EXPECT_FALSE(channel.IsValid());
    // Copying and releasing a handle whose instance is gone must do no harm.
    SoundChannel third = copy;
    third.Release();
    bool playing = true;
    EXPECT_EQ(kit->isPlaying(&playing), audiokit::kErrInvalidHandle);
    EXPECT_TRUE(m_Sound.GetInstance()->m_Channels.IsEmpty());
}

TEST_F(SoundChannelTest, TheRolloffQueryAnswersTheAttenuationOfItsOwnChannelsOnly)
{
    SoundChannel channel = m_Sound.CreateChannel(true);
    // Any value other than the fallback of 1 would do; getting it back proves that the callback
    // found this instance from the kit channel.
    channel->m_RolloffAttenuation = 0.25f;
    audiokit::Channel* kit = channel->GetFMODChannel();
    EXPECT_EQ(SoundChannelInstance::FMODRolloffCallback(kit, 3.0f), 0.25f);
    // A foreign record, a cleared one and none answer 1.
    SoundUserDataGeneric foreign = m_Sound.GetInstance()->m_UserData;
    // The foreign record is a genuine one, but it belongs to a sound, so the callbacks must tell
    // the kinds apart before using it as a channel's.
    audiokit::Channel* other = KitChannel();
    for (void* data : {static_cast<void*>(&foreign), static_cast<void*>(nullptr)})
    {
        other->setUserData(data);
        EXPECT_EQ(SoundChannelInstance::FMODRolloffCallback(other, 3.0f), 1.0f);
        EXPECT_EQ(
            SoundChannelInstance::FMODChannelCallback(other, audiokit::kChannelCallbackEnd, nullptr, nullptr),
            audiokit::kOK);
    }
    EXPECT_EQ(SoundChannelInstance::FMODRolloffCallback(nullptr, 3.0f), 1.0f);
    // No instance owns this kit channel, so the test stops it itself.
    other->stop();
    // The END callbacks above were for the other channel and must not have ended this one.
    EXPECT_TRUE(channel.IsValid());
    channel->Stop();
}
} // namespace
