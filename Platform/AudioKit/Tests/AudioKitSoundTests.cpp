#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitState.h"
#include "Platform/AudioKit/AudioKitTesting.h"
#include "Platform/AudioKit/Tests/OggTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Sounds and channels of the kit: the decoders on hand-made files, damaged files, banks and their
// members, the channels' mixing (resampling, delays, the real-voice limit) and their END callback.

// The Vorbis encoder's 5.1 set-up keeps one block it never frees; the cases' and seeds' own memory is
// still checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_encode_setup_init\n";
}

using namespace audiokit;

namespace
{
typedef std::vector<uint8_t> Bytes;

void Put32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// A RIFF WAVE file: its fmt chunk (tag, channels, rate, block align, bits and any extra bytes) and data.
Bytes Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
          const Bytes& data, const Bytes& extra = {})
{
    Bytes fmt;
    Put16(fmt, tag);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * blockAlign);
    Put16(fmt, blockAlign);
    Put16(fmt, bits);
    fmt.insert(fmt.end(), extra.begin(), extra.end());
    Bytes file = {'R', 'I', 'F', 'F'};
    Put32(file, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(file, static_cast<uint32_t>(fmt.size()));
    file.insert(file.end(), fmt.begin(), fmt.end());
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    Put32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Mono 16-bit PCM holding the values.
Bytes Pcm16(const std::vector<int16_t>& values, uint32_t rate = 48000)
{
    Bytes data;
    for (int16_t v : values)
        Put16(data, static_cast<uint16_t>(v));
    return Wav(1, 1, rate, 2, 16, data);
}

Bytes Bank(const std::vector<Bytes>& members, uint32_t version = 1)
{
    Bytes bank = {'P', 'L', 'S', 'B'};
    Put32(bank, version);
    Put32(bank, static_cast<uint32_t>(members.size()));
    uint32_t offset = static_cast<uint32_t>(12 + 8 * members.size());
    for (const Bytes& member : members)
    {
        Put32(bank, offset);
        Put32(bank, static_cast<uint32_t>(member.size()));
        offset += static_cast<uint32_t>(member.size());
    }
    for (const Bytes& member : members)
        bank.insert(bank.end(), member.begin(), member.end());
    return bank;
}

// A 4-channel MOD: one looped square-wave sample of 32 bytes and one pattern whose first row plays it on
// the first channel at the given period; a pattern break on row 15 ends the song after 16 rows
// (16 rows of 6 ticks at 125 BPM: 1.92 s).
Bytes SquareModule(uint16_t period)
{
    Bytes module(20, 0);
    for (int sample = 0; sample < 31; ++sample)
    {
        Bytes record(30, 0);
        if (sample == 0)
        {
            record[23] = 16; // length in words
            record[25] = 64; // volume
            record[29] = 16; // loop of 16 words from 0
        }
        else
            record[29] = 1;
        module.insert(module.end(), record.begin(), record.end());
    }
    module.push_back(1);   // orders
    module.push_back(127); // restart
    module.resize(module.size() + 128, 0);
    module.insert(module.end(), {'M', '.', 'K', '.'});
    Bytes pattern(64 * 4 * 4, 0);
    pattern[0] = static_cast<uint8_t>(period >> 8);
    pattern[1] = static_cast<uint8_t>(period);
    pattern[2] = 0x10; // sample 1, no effect
    pattern[15 * 16 + 2] = 0x0D;
    module.insert(module.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < 32; ++i)
        module.push_back(i < 16 ? 96 : static_cast<uint8_t>(-96));
    return module;
}

std::vector<Channel*> s_Ended;
Result RecordEnd(Channel* channel, ChannelCallbackType type, void*, void*)
{
    if (type == kChannelCallbackEnd)
        s_Ended.push_back(channel);
    return kOK;
}

// A system on a memory sink mixing blocks of 64 frames at 48000 Hz, 4 real of 8 virtual voices.
class KitSounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        audiokit::testing::ClearFailures();
        s_Ended.clear();
        UnregisterAllOutputDrivers();
        DriverRecord driver = {};
        std::snprintf(driver.name, sizeof(driver.name), "memory");
        driver.speakerMode = 2;
        driver.sink = m_Sink.Sink();
        m_Driver = RegisterOutputDriver(driver);
        ASSERT_EQ(System_Create(&m_System), kOK);
        ASSERT_EQ(m_System->setDSPBufferSize(64, 4), kOK);
        ASSERT_EQ(m_System->setSoftwareChannels(4), kOK);
        ASSERT_EQ(m_System->init(8, 0, nullptr), kOK);
        ASSERT_EQ(m_System->update(), kOK);
    }
    void TearDown() override
    {
        if (m_System != nullptr)
            m_System->release();
        UnregisterOutputDriver(m_Driver);
        audiokit::testing::ClearFailures();
    }

    Result Create(const Bytes& bytes, unsigned mode, Sound** sound, SoundType hint = kSoundTypeUnknown)
    {
        CreateSoundExInfo info;
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        info.suggestedSoundType = hint;
        return m_System->createSound(reinterpret_cast<const char*>(bytes.data()),
                                     mode | kModeOpenMemory | kMode2D, &info, sound);
    }
    Channel* Play(Sound* sound)
    {
        Channel* channel = nullptr;
        EXPECT_EQ(m_System->playSound(-1, sound, false, &channel), kOK);
        return channel;
    }
    // The left samples of the next blocks.
    std::vector<float> Mix(int blocks = 1)
    {
        m_Sink.Clear();
        for (int i = 0; i < blocks; ++i)
            EXPECT_EQ(m_System->update(), kOK);
        std::vector<float> left;
        for (size_t f = 0; f < m_Sink.FrameCount(); ++f)
            left.push_back(m_Sink.Samples()[f * 2]);
        return left;
    }

    MemorySink m_Sink;
    int m_Driver = -1;
    System* m_System = nullptr;
};

TEST_F(KitSounds, EachWavCodecDecodesToItsKnownSamples)
{
    // IMA ADPCM: one mono block of 36 bytes (predictor 1000, index 0, nibbles 0) holds 65 samples that
    // keep the predictor.
    Bytes ima = {0xE8, 0x03, 0x00, 0x00};
    ima.resize(36, 0);
    Bytes imaExtra;
    Put16(imaExtra, 2);
    Put16(imaExtra, 65);
    Bytes float32;
    for (float v : {0.25f, -0.5f, 0.75f})
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(float32, bits);
    }
    const struct
    {
        const char* name;
        Bytes file;
        int bits;
        std::vector<float> samples;
    } cases[] = {
        {"8-bit", Wav(1, 1, 48000, 1, 8, {0x80, 0xC0, 0x40}), 8, {0.0f, 0.5f, -0.5f}},
        {"16-bit", Pcm16({16384, -16384, 8192}), 16, {0.5f, -0.5f, 0.25f}},
        {"24-bit", Wav(1, 1, 48000, 3, 24, {0, 0, 0x40, 0, 0, 0xC0, 0, 0, 0x20}), 24, {0.5f, -0.5f, 0.25f}},
        {"float", Wav(3, 1, 48000, 4, 32, float32), 32, {0.25f, -0.5f, 0.75f}},
        {"IMA ADPCM", Wav(0x11, 1, 48000, 36, 4, ima, imaExtra), 4,
         std::vector<float>(65, 1000.0f / 32768.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        ASSERT_EQ(Create(c.file, kModeCreateSample, &sound), kOK);
        unsigned length = 0;
        EXPECT_EQ(sound->getLength(&length, kTimeUnitPCM), kOK);
        EXPECT_EQ(length, c.samples.size());
        SoundType type = kSoundTypeUnknown;
        int channels = 0, bits = 0;
        EXPECT_EQ(sound->getFormat(&type, nullptr, &channels, &bits), kOK);
        EXPECT_EQ(type, kSoundTypeWav);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(bits, c.bits);
        Play(sound);
        const std::vector<float> left = Mix(2);
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_FLOAT_EQ(left[i], c.samples[i]) << i;
        EXPECT_EQ(left[c.samples.size()], 0.0f);
        EXPECT_EQ(sound->release(), kOK);
    }
}

TEST_F(KitSounds, DamagedAndForeignFilesAreRefused)
{
    const Bytes good = Pcm16({1, 2, 3, 4});
    Bytes truncated = good;
    truncated.resize(30);
    Bytes fmtPastEnd = good;
    fmtPastEnd[16] = 0xFF;
    Bytes dataFirst = {'R', 'I', 'F', 'F', 0,   0, 0, 0, 'W', 'A', 'V',
                       'E', 'd', 'a', 't', 'a', 2, 0, 0, 0,   1,   2};
    Bytes badAlign = Wav(1, 2, 48000, 3, 16, {0, 0, 0, 0});
    Bytes tinyRate = Wav(1, 1, 10, 2, 16, {0, 0});
    Bytes memberPastEnd = Bank({good});
    memberPastEnd[16] = 0xFF;
    Bytes manyMembers = Bank({good});
    manyMembers[8] = 0xFF;
    manyMembers[9] = 0xFF;
    const struct
    {
        const char* name;
        Bytes file;
        SoundType hint;
        Result expected;
    } cases[] = {
        {"not a sound", {'h', 'e', 'l', 'l', 'o', '!'}, kSoundTypeUnknown, kErrFormat},
        {"truncated header", truncated, kSoundTypeUnknown, kErrFileBad},
        {"fmt past the end", fmtPastEnd, kSoundTypeUnknown, kErrFileBad},
        {"data before fmt", dataFirst, kSoundTypeUnknown, kErrFileBad},
        {"ADPCM of another kind", Wav(2, 1, 48000, 36, 4, Bytes(36, 0)), kSoundTypeUnknown, kErrFormat},
        {"block align off the format", badAlign, kSoundTypeUnknown, kErrFormat},
        {"rate out of range", tinyRate, kSoundTypeUnknown, kErrFileBad},
        {"not a bank under the bank hint", good, kSoundTypeSampleBank, kErrFormat},
        {"bank of another version", Bank({good}, 2), kSoundTypeSampleBank, kErrFormat},
        {"member past the bank", memberPastEnd, kSoundTypeSampleBank, kErrFileBad},
        {"more members than bytes", manyMembers, kSoundTypeSampleBank, kErrFileBad},
        {"a bank of a damaged member without the hint", Bank({truncated}), kSoundTypeUnknown, kErrFileBad},
        {"a bank in a bank", Bank({Bank({good})}), kSoundTypeSampleBank, kErrFormat},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sound* sound = reinterpret_cast<Sound*>(1);
        EXPECT_EQ(Create(c.file, kModeCreateSample, &sound, c.hint), c.expected);
        EXPECT_EQ(sound, nullptr);
    }
}

// Sign changes of the samples from first to last, counted as frequency over that span.
double Frequency(const std::vector<float>& samples, size_t first, size_t last, double rate = 48000.0)
{
    int crossings = 0;
    for (size_t i = first + 1; i < last; ++i)
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f);
    return crossings / 2.0 / ((last - first) / rate);
}

// Period 428 plays the sample at the PAL clock's 3546895 / 428 bytes a second: 32 bytes a cycle.
const double kSquareModuleHz = 3546895.0 / 428.0 / 32.0;

TEST_F(KitSounds, TrackerModulesRenderAtTheMixingRateAndLoopAsTheModeSays)
{
    const double expected = kSquareModuleHz;
    const uint64_t songFrames = 1920 * 48;
    const Bytes module = SquareModule(428);
    const struct
    {
        const char* name;
        unsigned mode;
    } cases[] = {
        {"sample", kModeCreateSample},
        {"compressed sample", kModeCreateCompressedSample},
        {"stream", kModeCreateStream},
        {"sample, looping", kModeCreateSample | kModeLoopNormal},
        {"compressed sample, looping", kModeCreateCompressedSample | kModeLoopNormal},
        {"stream, looping", kModeCreateStream | kModeLoopNormal},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        ASSERT_EQ(Create(module, c.mode, &sound), kOK);
        SoundType type = kSoundTypeUnknown;
        int channels = 0, bits = 0;
        EXPECT_EQ(sound->getFormat(&type, nullptr, &channels, &bits), kOK);
        EXPECT_EQ(type, kSoundTypeTracker);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(bits, 16);
        float rate = 0.0f;
        EXPECT_EQ(sound->getDefaults(&rate, nullptr, nullptr, nullptr), kOK);
        EXPECT_EQ(rate, 48000.0f);
        unsigned length = 0;
        EXPECT_EQ(sound->getLength(&length, kTimeUnitPCM), kOK);
        EXPECT_EQ(length, songFrames);

        Play(sound);
        const std::vector<float> left = Mix(static_cast<int>((songFrames + 48000) / 64));
        EXPECT_NEAR(Frequency(left, 480, 48480), expected, expected * 0.005);
        // The note sounds to the song's end; after it the sound is over, or starts again when looping.
        EXPECT_NEAR(Frequency(left, songFrames - 9600, songFrames), expected, expected * 0.01);
        float after = 0.0f;
        for (size_t i = songFrames + 4800; i < left.size(); ++i)
            after = std::max(after, std::fabs(left[i]));
        if (c.mode & kModeLoopNormal)
        {
            EXPECT_GT(after, 0.1f);
            EXPECT_NEAR(Frequency(left, songFrames + 4800, left.size()), expected, expected * 0.01);
        }
        else
            EXPECT_EQ(after, 0.0f);
        EXPECT_EQ(sound->release(), kOK);
    }
}

TEST_F(KitSounds, TrackerModulesRenderAtTheKitsRateWithinTheLibrarysRange)
{
    const struct
    {
        int mixRate;
        int renderRate;
    } cases[] = {{22050, 22050}, {32000, 32000}, {96000, 48000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mixRate);
        ASSERT_EQ(m_System->release(), kOK);
        ASSERT_EQ(System_Create(&m_System), kOK);
        ASSERT_EQ(m_System->setDSPBufferSize(64, 4), kOK);
        ASSERT_EQ(m_System->setSoftwareFormat(c.mixRate, kFormatPCMFloat, 0, 2, 1), kOK);
        ASSERT_EQ(m_System->init(8, 0, nullptr), kOK);
        ASSERT_EQ(m_System->update(), kOK);
        Sound* sound = nullptr;
        ASSERT_EQ(Create(SquareModule(428), kModeCreateCompressedSample, &sound), kOK);
        float rate = 0.0f;
        EXPECT_EQ(sound->getDefaults(&rate, nullptr, nullptr, nullptr), kOK);
        EXPECT_EQ(rate, static_cast<float>(c.renderRate));
        unsigned length = 0;
        EXPECT_EQ(sound->getLength(&length, kTimeUnitMS), kOK);
        EXPECT_EQ(length, 1920u);
        // A rate above the library's is resampled by the channel to the kit's.
        Play(sound);
        const std::vector<float> left = Mix(c.mixRate / 64);
        EXPECT_NEAR(Frequency(left, 0, left.size(), c.mixRate), kSquareModuleHz, kSquareModuleHz * 0.01);
        EXPECT_EQ(sound->release(), kOK);
    }
}

TEST_F(KitSounds, DamagedOrForeignTrackerModulesAreRefused)
{
    const Bytes good = SquareModule(428);
    Bytes cutInPattern = good;
    cutInPattern.resize(1084 + 200);
    Bytes noOrders = good;
    noOrders[950] = 0;
    Bytes impulseHeaderOnly = {'I', 'M', 'P', 'M', 0, 0, 0, 0};
    const struct
    {
        const char* name;
        Bytes file;
        SoundType hint;
        Result expected;
    } cases[] = {
        {"cut inside its pattern", cutInPattern, kSoundTypeUnknown, kErrFileBad},
        {"cut inside its pattern, under the tracker hint", cutInPattern, kSoundTypeTracker, kErrFileBad},
        {"an empty order list", noOrders, kSoundTypeUnknown, kErrFileBad},
        {"a signature and nothing behind it", impulseHeaderOnly, kSoundTypeUnknown, kErrFileBad},
        {"a WAV file under the tracker hint", Pcm16({1, 2, 3}), kSoundTypeTracker, kErrFormat},
        {"a module under the WAV hint", good, kSoundTypeWav, kErrFormat},
        {"bytes without a module's signature", Bytes(2000, 0), kSoundTypeTracker, kErrFormat},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (unsigned mode : {kModeCreateSample, kModeCreateStream})
        {
            Sound* sound = reinterpret_cast<Sound*>(1);
            EXPECT_EQ(Create(c.file, mode, &sound, c.hint), c.expected);
            EXPECT_EQ(sound, nullptr);
        }
    }
}

TEST_F(KitSounds, BankMembersAreSubsoundsThatGoWithTheBank)
{
    Sound* bank = nullptr;
    ASSERT_EQ(Create(Bank({Pcm16({100, 200}), Pcm16({300, 400, 500}, 24000)}), kModeCreateSample, &bank,
                     kSoundTypeSampleBank),
              kOK);
    int count = 0;
    EXPECT_EQ(bank->getNumSubSounds(&count), kOK);
    ASSERT_EQ(count, 2);
    Sound* second = nullptr;
    ASSERT_EQ(bank->getSubSound(1, &second), kOK);
    Sound* none = nullptr;
    EXPECT_EQ(bank->getSubSound(2, &none), kErrInvalidParam);
    unsigned length = 0;
    EXPECT_EQ(second->getLength(&length, kTimeUnitPCM), kOK);
    EXPECT_EQ(length, 3u);
    float frequency = 0.0f;
    EXPECT_EQ(second->getDefaults(&frequency, nullptr, nullptr, nullptr), kOK);
    EXPECT_EQ(frequency, 24000.0f);
    // A bank itself does not play; its members do, and go when it is released.
    Channel* channel = nullptr;
    EXPECT_EQ(m_System->playSound(-1, bank, false, &channel), kErrInvalidParam);
    channel = Play(second);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->setCallback(&RecordEnd), kOK);
    EXPECT_EQ(second->release(), kOK);
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), kOK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(bank->release(), kOK);
    EXPECT_EQ(s_Ended, std::vector<Channel*>{channel});
    EXPECT_EQ(channel->isPlaying(&playing), kErrInvalidHandle);
}

TEST_F(KitSounds, ChannelsResampleLinearlyLoopAndEndWithTheirCallback)
{
    Sound* sound = nullptr;
    ASSERT_EQ(Create(Pcm16({0, 16384, 0, -16384}, 24000), kModeCreateSample, &sound), kOK);
    Channel* channel = Play(sound);
    ASSERT_EQ(channel->setCallback(&RecordEnd), kOK);
    // At 24000 Hz into 48000 every other output frame lies halfway between two samples.
    std::vector<float> left = Mix();
    const std::vector<float> halfway = {0.0f, 0.25f, 0.5f, 0.25f, 0.0f, -0.25f, -0.5f};
    for (size_t i = 0; i < halfway.size(); ++i)
        EXPECT_FLOAT_EQ(left[i], halfway[i]) << i;
    EXPECT_EQ(left[8], 0.0f);
    // Ended while mixing; the update that mixed delivers the callback, on the caller's thread.
    EXPECT_EQ(s_Ended, std::vector<Channel*>{channel});

    // Looping, at twice the frequency and half the volume: the four samples repeat every four frames.
    channel = Play(sound);
    ASSERT_EQ(channel->setMode(kModeLoopNormal), kOK);
    ASSERT_EQ(channel->setFrequency(48000.0f), kOK);
    ASSERT_EQ(channel->setVolume(0.5f), kOK);
    left = Mix();
    for (size_t i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(left[i], (i % 4 == 1 ? 0.25f : i % 4 == 3 ? -0.25f : 0.0f)) << i;
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), kOK);
    EXPECT_TRUE(playing);
    s_Ended.clear();
    ASSERT_EQ(channel->setCallback(&RecordEnd), kOK);
    EXPECT_EQ(channel->stop(), kOK);
    EXPECT_EQ(s_Ended, std::vector<Channel*>{channel});
    EXPECT_EQ(channel->stop(), kErrInvalidHandle);
}

// A real-time sink mixes on its own thread: a sound that runs out there is not playing from then on, but
// its handle takes the caller's settings until the next update delivers its end, after which it is gone.
TEST_F(KitSounds, AChannelThatEndsInAThreadedMixKeepsItsHandleUntilTheUpdateDeliversItsEnd)
{
    Sound* sound = nullptr;
    ASSERT_EQ(Create(Pcm16({16384, 16384, 16384, 16384}, 48000), kModeCreateSample, &sound), kOK);
    Channel* channel = Play(sound);
    ASSERT_EQ(channel->setCallback(&RecordEnd), kOK);
    ASSERT_NE(MixBlock(*m_System), nullptr);
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), kOK);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(s_Ended.empty());
    EXPECT_EQ(channel->setVolume(0.5f), kOK);
    EXPECT_EQ(channel->setPan(-1.0f), kOK);
    float volume = 0.0f;
    EXPECT_EQ(channel->getVolume(&volume), kOK);
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(m_System->update(), kOK);
    EXPECT_EQ(s_Ended, std::vector<Channel*>{channel});
    EXPECT_EQ(channel->setVolume(1.0f), kErrInvalidHandle);
    EXPECT_EQ(sound->release(), kOK);
}

TEST_F(KitSounds, ClockDelaysStartEndAndPauseAtTheirSample)
{
    Sound* sound = nullptr;
    ASSERT_EQ(Create(Pcm16(std::vector<int16_t>(400, 16384)), kModeCreateSample, &sound), kOK);
    unsigned high = 0, low = 0;
    ASSERT_EQ(m_System->getDSPClock(&high, &low), kOK);
    Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(-1, sound, true, &channel), kOK);
    ASSERT_EQ(channel->setDelay(kDelayDSPClockStart, high, low + 10), kOK);
    ASSERT_EQ(channel->setDelay(kDelayDSPClockEnd, high, low + 40), kOK);
    ASSERT_EQ(channel->setPaused(false), kOK);
    const std::vector<float> left = Mix();
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(left[i], i >= 10 && i < 40 ? 0.5f : 0.0f) << i;
    unsigned position = 0;
    EXPECT_EQ(channel->getPosition(&position, kTimeUnitPCM), kErrInvalidHandle);

    ASSERT_EQ(m_System->getDSPClock(&high, &low), kOK);
    channel = Play(sound);
    ASSERT_EQ(channel->setDelay(kDelayDSPClockPause, high, low + 64), kOK);
    Mix(2);
    bool paused = false;
    EXPECT_EQ(channel->getPaused(&paused), kOK);
    EXPECT_TRUE(paused);
    EXPECT_EQ(channel->getPosition(&position, kTimeUnitPCM), kOK);
    EXPECT_EQ(position, 64u);
}

TEST_F(KitSounds, OnlyTheRealVoiceCountIsHeardByPriorityThenAudibilityAndTheRestKeepsTime)
{
    Sound* sound = nullptr;
    ASSERT_EQ(Create(Pcm16(std::vector<int16_t>(1000, 3277)), kModeCreateSample, &sound), kOK);
    const struct
    {
        int priority;
        float volume;
        bool heard;
    } voices[] = {{128, 1.0f, true}, {200, 1.0f, false}, {128, 0.2f, false},
                  {0, 0.1f, true},   {128, 0.9f, true},  {128, 0.5f, true}};
    std::vector<Channel*> channels;
    for (const auto& v : voices)
    {
        Channel* channel = Play(sound);
        ASSERT_EQ(channel->setPriority(v.priority), kOK);
        ASSERT_EQ(channel->setVolume(v.volume), kOK);
        channels.push_back(channel);
    }
    const std::vector<float> left = Mix();
    float heard = 0.0f;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        bool isVirtual = false;
        EXPECT_EQ(channels[i]->isVirtual(&isVirtual), kOK);
        EXPECT_EQ(isVirtual, !voices[i].heard) << i;
        unsigned position = 0;
        EXPECT_EQ(channels[i]->getPosition(&position, kTimeUnitPCM), kOK);
        EXPECT_EQ(position, 64u) << i;
        heard += voices[i].heard ? voices[i].volume * 3277.0f / 32768.0f : 0.0f;
    }
    EXPECT_NEAR(left[0], heard, 1e-5f);
    // Eight virtual voices in all: a ninth play finds none free.
    Channel* extra = nullptr;
    EXPECT_EQ(m_System->playSound(-1, sound, false, &extra), kOK);
    EXPECT_EQ(m_System->playSound(-1, sound, false, &extra), kOK);
    EXPECT_EQ(m_System->playSound(-1, sound, false, &extra), kErrChannelAlloc);
    EXPECT_EQ(extra, nullptr);
}

// Units of a channel's own chain: the first folds four channels into two (left = 0 + 1, right = 2 + 3),
// the other doubles what it gets; each records the channel counts it was handed.
struct UnitCall
{
    int in;
    int out;
};
UnitCall s_FoldCall, s_DoubleCall;
Result FoldFourIntoTwo(DSPState*, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    s_FoldCall = {inChannels, outChannels};
    for (unsigned f = 0; f < length; ++f)
    {
        out[f * outChannels] = in[f * inChannels] + in[f * inChannels + 1];
        out[f * outChannels + 1] = in[f * inChannels + 2] + in[f * inChannels + 3];
    }
    return kOK;
}
Result DoubleEach(DSPState*, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    s_DoubleCall = {inChannels, outChannels};
    for (unsigned f = 0; f < length; ++f)
        for (int c = 0; c < std::min(inChannels, outChannels); ++c)
            out[f * outChannels + c] = 2.0f * in[f * inChannels + c];
    return kOK;
}

// A channel's units take its sound's own channels before the group mixes it: the first unit turns them
// into the mix's, the later ones follow in the order added, the channel's volume applies after them;
// units leave the chain when released, moved or when the channel ends.
TEST_F(KitSounds, AChannelsOwnUnitsTakeItsSoundsChannelsBeforeTheMix)
{
    Bytes frames;
    for (int f = 0; f < 256; ++f)
        for (int16_t value : {16384, 8192, 4096, -8192})
            Put16(frames, static_cast<uint16_t>(value));
    Sound* sound = nullptr;
    ASSERT_EQ(Create(Wav(1, 4, 48000, 8, 16, frames), kModeCreateSample | kModeLoopNormal, &sound), kOK);
    auto unit = [this](const char* name, DSPReadCallback read)
    {
        DSPDescription description = {};
        std::snprintf(description.name, sizeof(description.name), "%s", name);
        description.read = read;
        DSP* dsp = nullptr;
        EXPECT_EQ(m_System->createDSP(&description, &dsp), kOK);
        return dsp;
    };
    DSP* fold = unit("fold", &FoldFourIntoTwo);
    DSP* twice = unit("twice", &DoubleEach);
    auto firstFrame = [this]
    {
        m_Sink.Clear();
        EXPECT_EQ(m_System->update(), kOK);
        return std::make_pair(m_Sink.Samples()[0], m_Sink.Samples()[1]);
    };

    Channel* channel = Play(sound);
    ASSERT_EQ(channel->addDSP(fold, nullptr), kOK);
    DSPConnection* connection = reinterpret_cast<DSPConnection*>(&frames);
    ASSERT_EQ(channel->addDSP(twice, &connection), kOK);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(channel->addDSP(twice, nullptr), kOK);
    int units = 0;
    EXPECT_EQ(channel->getNumDSPs(&units), kOK);
    EXPECT_EQ(units, 2);
    ASSERT_EQ(channel->setVolume(0.5f), kOK);
    std::pair<float, float> heard = firstFrame();
    EXPECT_FLOAT_EQ(heard.first, 0.75f);
    EXPECT_FLOAT_EQ(heard.second, -0.125f);
    EXPECT_EQ(s_FoldCall.in, 4);
    EXPECT_EQ(s_FoldCall.out, 2);
    EXPECT_EQ(s_DoubleCall.in, 2);
    EXPECT_EQ(s_DoubleCall.out, 2);

    ASSERT_EQ(twice->setBypass(true), kOK);
    heard = firstFrame();
    EXPECT_FLOAT_EQ(heard.first, 0.375f);
    EXPECT_FLOAT_EQ(heard.second, -0.0625f);
    ASSERT_EQ(twice->setBypass(false), kOK);

    // Released, the fold leaves the chain: the doubler now gets the sound's four channels.
    ASSERT_EQ(fold->release(), kOK);
    EXPECT_EQ(channel->getNumDSPs(&units), kOK);
    EXPECT_EQ(units, 1);
    heard = firstFrame();
    EXPECT_FLOAT_EQ(heard.first, 0.5f);
    EXPECT_FLOAT_EQ(heard.second, 0.25f);
    EXPECT_EQ(s_DoubleCall.in, 4);

    // Refused: no unit, a group's head, a unit on a group's chain, a full chain.
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOK);
    DSP* head = nullptr;
    ASSERT_EQ(master->getDSPHead(&head), kOK);
    EXPECT_EQ(channel->addDSP(nullptr, nullptr), kErrInvalidParam);
    EXPECT_EQ(channel->addDSP(head, nullptr), kErrInvalidParam);
    DSP* grouped = unit("grouped", &DoubleEach);
    ASSERT_EQ(master->addDSP(grouped, nullptr), kOK);
    EXPECT_EQ(channel->addDSP(grouped, nullptr), kErrInvalidParam);
    std::vector<DSP*> spare;
    for (int i = 0; i < 4; ++i)
        spare.push_back(unit("spare", nullptr));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(channel->addDSP(spare[i], nullptr), kOK) << i;
    EXPECT_EQ(channel->addDSP(spare[3], nullptr), kErrMemory);

    // Moved to another channel it leaves the first; a channel that ends lets go of its units.
    Channel* other = Play(sound);
    ASSERT_EQ(other->addDSP(twice, nullptr), kOK);
    EXPECT_EQ(channel->getNumDSPs(&units), kOK);
    EXPECT_EQ(units, 3);
    ASSERT_EQ(other->stop(), kOK);
    ASSERT_EQ(channel->addDSP(spare[3], nullptr), kOK);
    ASSERT_EQ(channel->stop(), kOK);
    Channel* again = Play(sound);
    EXPECT_EQ(again->getNumDSPs(&units), kOK);
    EXPECT_EQ(units, 0);
    ASSERT_EQ(again->addDSP(twice, nullptr), kOK);
    for (DSP* dsp : spare)
        EXPECT_EQ(dsp->release(), kOK);
    EXPECT_EQ(twice->release(), kOK);
    EXPECT_EQ(again->getNumDSPs(&units), kOK);
    EXPECT_EQ(units, 0);
    EXPECT_EQ(grouped->release(), kOK);
    heard = firstFrame();
    EXPECT_FLOAT_EQ(heard.first, 0.5f);
    EXPECT_FLOAT_EQ(heard.second, 0.25f);
}

TEST_F(KitSounds, AStreamPlaysOnceAtATimeAndTheSwitchAnswersTheNextPlayOrSeek)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 300; ++i)
        ramp.push_back(static_cast<int16_t>(i * 100));
    Sound* stream = nullptr;
    ASSERT_EQ(Create(Pcm16(ramp), kModeCreateStream, &stream), kOK);
    unsigned mode = 0;
    EXPECT_EQ(stream->getMode(&mode), kOK);
    EXPECT_EQ(mode & (kModeCreateStream | kModeCreateSample), kModeCreateStream);
    Channel* first = Play(stream);
    ASSERT_EQ(first->setCallback(&RecordEnd), kOK);
    Mix();
    Channel* second = Play(stream);
    EXPECT_EQ(s_Ended, std::vector<Channel*>{first});
    // The second starts over, read from the file again through the window.
    std::vector<float> left = Mix(5);
    for (size_t i = 0; i < 300; ++i)
        EXPECT_NEAR(left[i], static_cast<float>(i * 100) / 32768.0f, 1e-6f) << i;
    EXPECT_EQ(left[300], 0.0f);

    audiokit::testing::FailNextCall(audiokit::testing::kCallPlaySound, kErrNotReady);
    Channel* refused = nullptr;
    EXPECT_EQ(m_System->playSound(-1, stream, false, &refused), kErrNotReady);
    second = Play(stream);
    audiokit::testing::FailNextCall(audiokit::testing::kCallSetPosition, kErrNotReady);
    EXPECT_EQ(second->setPosition(10, kTimeUnitPCM), kErrNotReady);
    EXPECT_EQ(second->setPosition(10, kTimeUnitPCM), kOK);
    EXPECT_EQ(second->setPosition(300, kTimeUnitPCM), kErrInvalidParam);
}

TEST_F(KitSounds, CompressedSamplesDecodeOnEachChannelOnItsOwn)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 200; ++i)
        ramp.push_back(static_cast<int16_t>(i * 100));
    Sound* sound = nullptr;
    ASSERT_EQ(Create(Pcm16(ramp), kModeCreateCompressedSample, &sound), kOK);
    Play(sound);
    Mix();
    // The second channel starts from the beginning while the first goes on from frame 64.
    Play(sound);
    const std::vector<float> left = Mix();
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(left[i], static_cast<float>((64 + i) * 100 + i * 100) / 32768.0f, 1e-6f) << i;
}

float s_Gain = 0.25f;
float Rolloff(void*, float)
{
    return s_Gain;
}

TEST_F(KitSounds, ThreeDimensionalChannelsTakeTheRolloffGainAndBlendTheirPan)
{
    ASSERT_EQ(m_System->set3DRolloffCallback(&Rolloff), kOK);
    const Vector origin = {0, 0, 0}, forward = {0, 0, 1}, up = {0, 1, 0};
    ASSERT_EQ(m_System->set3DListenerAttributes(0, &origin, nullptr, &forward, &up), kOK);
    CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    const Bytes bytes = Pcm16(std::vector<int16_t>(200, 16384));
    info.length = static_cast<unsigned>(bytes.size());
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), kModeOpenMemory | kMode3D,
                                    &info, &sound),
              kOK);
    Channel* channel = Play(sound);
    // Full to the right of the listener, fully 3-D: the left side is silent, the right gets the gain.
    const Vector right = {5, 0, 0};
    ASSERT_EQ(channel->set3DAttributes(&right, nullptr), kOK);
    Mix();
    EXPECT_FLOAT_EQ(m_Sink.Samples()[0], 0.0f);
    EXPECT_FLOAT_EQ(m_Sink.Samples()[1], 0.5f * 0.25f);
    // Half 3-D with a 2-D pan to the left: the pans cancel, and the gain is half the rolloff.
    ASSERT_EQ(channel->set3DPanLevel(0.5f), kOK);
    ASSERT_EQ(channel->setPan(-1.0f), kOK);
    Mix();
    EXPECT_FLOAT_EQ(m_Sink.Samples()[0], 0.5f * 0.625f);
    EXPECT_FLOAT_EQ(m_Sink.Samples()[1], 0.5f * 0.625f);
    // Stored values answer back; out-of-range ones are refused.
    EXPECT_EQ(channel->set3DPanLevel(1.5f), kErrInvalidParam);
    EXPECT_EQ(channel->set3DSpread(400.0f), kErrInvalidParam);
    EXPECT_EQ(channel->set3DMinMaxDistance(10.0f, 5.0f), kErrInvalidParam);
    const Vector cone = {1, 0, 0};
    ASSERT_EQ(channel->set3DConeOrientation(&cone), kOK);
    Vector read = {};
    ASSERT_EQ(channel->get3DConeOrientation(&read), kOK);
    EXPECT_EQ(read.x, 1.0f);
    const ReverbChannelProperties reverb = {-100, -200, 3, nullptr};
    ASSERT_EQ(channel->setReverbProperties(&reverb), kOK);
    ReverbChannelProperties answered = {};
    ASSERT_EQ(channel->getReverbProperties(&answered), kOK);
    EXPECT_EQ(answered.room, -200);
}

TEST(AudioKitNonBlocking, ASoundOpensOnTheFileThreadAndPlaysWhenReady)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    ASSERT_EQ(system->setOutput(kOutputNoSound), kOK);
    ASSERT_EQ(system->init(8, 0, nullptr), kOK);
    const Bytes good = Pcm16(std::vector<int16_t>(100, 1000));
    for (const auto& [bytes, finalState] :
         {std::pair{good, kOpenStateReady}, std::pair{Bytes{1, 2, 3, 4, 5}, kOpenStateError}})
    {
        CreateSoundExInfo info;
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                      kModeOpenMemory | kModeNonBlocking, &info, &sound),
                  kOK);
        OpenState state = kOpenStateLoading;
        for (int i = 0; i < 2000 && state == kOpenStateLoading; ++i)
        {
            ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr), kOK);
            if (state == kOpenStateLoading)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(state, finalState);
        Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(-1, sound, true, &channel),
                  finalState == kOpenStateReady ? kOK : kErrFormat);
        EXPECT_EQ(sound->release(), kOK);
    }
    EXPECT_EQ(system->release(), kOK);
}
} // namespace

namespace
{
// A sound inside a larger file: the window of the file offset and length is all the kit reads, so a
// bank at an offset finds its members from its own start, and bytes past the window do not count.
TEST_F(KitSounds, ASoundByNameReadsOnlyItsWindowOfTheFile)
{
    const Bytes bank = Bank({Pcm16({100, 200, 300}), Pcm16({400})});
    Bytes file(100, 0xAB);
    file.insert(file.end(), bank.begin(), bank.end());
    file.resize(file.size() + 50, 0xCD);
    const std::string path = ::testing::TempDir() + "AudioKitWindow.bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.fileOffset = 100;
    info.length = static_cast<unsigned>(bank.size());
    info.suggestedSoundType = kSoundTypeSampleBank;
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), kModeCreateSample | kMode2D, &info, &sound), kOK);
    int count = 0;
    EXPECT_EQ(sound->getNumSubSounds(&count), kOK);
    ASSERT_EQ(count, 2);
    Sound* first = nullptr;
    ASSERT_EQ(sound->getSubSound(0, &first), kOK);
    Play(first);
    const std::vector<float> left = Mix();
    EXPECT_FLOAT_EQ(left[0], 100.0f / 32768.0f);
    EXPECT_FLOAT_EQ(left[2], 300.0f / 32768.0f);
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_EQ(sound->release(), kOK);

    // A window past the end of the file, a wrong record size and a missing file are refused.
    info.length = static_cast<unsigned>(bank.size()) + 51;
    EXPECT_EQ(m_System->createSound(path.c_str(), kModeCreateSample, &info, &sound), kErrFileBad);
    info.length = 0;
    info.cbsize = 200;
    EXPECT_EQ(m_System->createSound(path.c_str(), kModeCreateSample, &info, &sound), kErrInvalidParam);
    info.cbsize = sizeof(info);
    EXPECT_EQ(m_System->createSound((path + ".missing").c_str(), kModeCreateSample, &info, &sound),
              kErrFileNotFound);
    std::remove(path.c_str());
}

// The module's signature and every seek of the library's loader are inside the window, not the file.
// The square module with vibrato on the random waveform from its second row: the library draws each
// step of the vibrato with rand().
Bytes RandomVibratoModule()
{
    Bytes module = SquareModule(428);
    const size_t pattern = 1084;
    module[pattern + 2] = 0x1E; // sample 1, E43: random vibrato waveform
    module[pattern + 3] = 0x43;
    for (int row = 1; row < 15; ++row)
    {
        module[pattern + row * 16 + 2] = 0x04; // vibrato, speed 8, depth 15
        module[pattern + row * 16 + 3] = 0x8F;
    }
    return module;
}

// Whatever the process's rand() gave before, a module's random variations come out the same on every
// decode, and a backward seek renders what the first pass did.
TEST_F(KitSounds, TrackerModulesRenderTheirRandomVariationsTheSameEveryTime)
{
    const Bytes module = RandomVibratoModule();
    const int blocks = 1920 * 48 / 64;
    std::vector<std::vector<float>> renders;
    for (unsigned seed : {1u, 77u})
    {
        std::srand(seed);
        for (unsigned i = 0; i < seed; ++i)
            std::rand();
        Sound* sound = nullptr;
        ASSERT_EQ(Create(module, kModeCreateSample, &sound), kOK);
        Play(sound);
        renders.push_back(Mix(blocks));
        EXPECT_EQ(sound->release(), kOK);
    }
    ASSERT_EQ(renders[0].size(), renders[1].size());
    EXPECT_TRUE(renders[0] == renders[1]);

    Sound* stream = nullptr;
    ASSERT_EQ(Create(module, kModeCreateStream, &stream), kOK);
    Channel* channel = Play(stream);
    Mix(blocks / 2);
    ASSERT_EQ(channel->setPosition(0, kTimeUnitPCM), kOK);
    std::srand(5);
    const std::vector<float> again = Mix(blocks / 4);
    // The stream's window is read ahead of the mix: compare what both passes played in full.
    ASSERT_GE(again.size(), 9600u);
    EXPECT_TRUE(std::equal(again.begin() + 4800, again.end(), renders[0].begin() + 4800));
    EXPECT_EQ(stream->release(), kOK);
}

// Each link of a chained file decodes in its own channels and rate: a sound keeps the first link's and ends
// where a link changes them.
TEST_F(KitSounds, AChainedOggEndsWhereALinkChangesItsChannelsOrRate)
{
    using oggtestfiles::Joined;
    using oggtestfiles::SineOgg;
    const Bytes stereo = SineOgg({440.0, 440.0}, 48000, 9600, 1);
    const struct
    {
        const char* name;
        Bytes file;
        int channels;
        unsigned frames;
    } cases[] = {
        {"a mono link after a stereo one", Joined(stereo, SineOgg({880.0}, 48000, 9600, 2)), 2, 9600},
        {"a stereo link after a mono one", Joined(SineOgg({880.0}, 48000, 9600, 2), stereo), 1, 9600},
        {"a link at another rate", Joined(stereo, SineOgg({880.0, 880.0}, 24000, 4800, 3)), 2, 9600},
        {"two links in one format", Joined(stereo, SineOgg({880.0, 880.0}, 48000, 4800, 3)), 2, 14400},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (unsigned mode : {kModeCreateSample, kModeCreateCompressedSample, kModeCreateStream})
        {
            SCOPED_TRACE(mode);
            Sound* sound = nullptr;
            ASSERT_EQ(Create(c.file, mode, &sound), kOK);
            int channels = 0;
            EXPECT_EQ(sound->getFormat(nullptr, nullptr, &channels, nullptr), kOK);
            EXPECT_EQ(channels, c.channels);
            unsigned length = 0;
            EXPECT_EQ(sound->getLength(&length, kTimeUnitPCM), kOK);
            EXPECT_EQ(length, c.frames);
            Play(sound);
            const std::vector<float> left = Mix(static_cast<int>(c.frames / 64) + 150);
            ASSERT_GT(left.size(), c.frames + 4800);
            float after = 0.0f;
            for (size_t i = c.frames + 64; i < left.size(); ++i)
                after = std::max(after, std::fabs(left[i]));
            EXPECT_EQ(after, 0.0f);
            EXPECT_EQ(sound->release(), kOK);
        }
    }
}

// A stereo mix takes the first two channels: front left and front right in the WAV order the kit keeps,
// where Vorbis puts the centre second from three channels up.
TEST_F(KitSounds, MultichannelOggComesOutInTheWavChannelOrder)
{
    for (int channels = 3; channels <= 8; ++channels)
    {
        SCOPED_TRACE(channels);
        // The tone in the Vorbis front right (its third channel from three up); 4 channels have no centre,
        // so there the third is the back left, which a stereo mix leaves out in both orders.
        std::vector<double> hz(static_cast<size_t>(channels), 0.0);
        hz[2] = 440.0;
        Sound* sound = nullptr;
        ASSERT_EQ(Create(oggtestfiles::SineOgg(hz, 48000, 9600, 1), kModeCreateSample, &sound), kOK);
        Play(sound);
        m_Sink.Clear();
        for (int i = 0; i < 9600 / 64; ++i)
            ASSERT_EQ(m_System->update(), kOK);
        float left = 0.0f, right = 0.0f;
        for (size_t f = 0; f < m_Sink.FrameCount(); ++f)
        {
            left = std::max(left, std::fabs(m_Sink.Samples()[f * 2]));
            right = std::max(right, std::fabs(m_Sink.Samples()[f * 2 + 1]));
        }
        EXPECT_LT(left, 0.02f);
        if (channels == 4)
            EXPECT_LT(right, 0.02f);
        else
            EXPECT_GT(right, 0.2f);
        EXPECT_EQ(sound->release(), kOK);
    }
}

// The loudest sample of each of the sound's channels that a channel's unit was handed.
float s_ChannelPeaks[8];
int s_PeakChannels = 0;
Result RecordChannelPeaks(DSPState*, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    s_PeakChannels = inChannels;
    for (unsigned f = 0; f < length; ++f)
    {
        for (int c = 0; c < inChannels && c < 8; ++c)
            s_ChannelPeaks[c] = std::max(s_ChannelPeaks[c], std::fabs(in[f * inChannels + c]));
        for (int c = 0; c < outChannels; ++c)
            out[f * outChannels + c] = 0.0f;
    }
    return kOK;
}

// Each Vorbis channel lands in its place of the WAV order, as a channel's own unit sees the sound's
// channels: the front three, the low-frequency channel fourth, then the back and side pairs.
TEST_F(KitSounds, EachChannelOfAMultichannelOggTakesItsWavPlace)
{
    // For each Vorbis channel in its order, its place in the WAV order.
    const struct
    {
        int channels;
        std::vector<int> place;
    } layouts[] = {
        {3, {0, 2, 1}},                // L C R
        {4, {0, 1, 2, 3}},             // FL FR RL RR
        {5, {0, 2, 1, 3, 4}},          // FL C FR RL RR
        {6, {0, 2, 1, 4, 5, 3}},       // FL C FR RL RR LFE
        {7, {0, 2, 1, 5, 6, 4, 3}},    // FL C FR SL SR RC LFE
        {8, {0, 2, 1, 6, 7, 4, 5, 3}}, // FL C FR SL SR RL RR LFE
    };
    DSPDescription description = {};
    std::snprintf(description.name, sizeof(description.name), "peaks");
    description.read = &RecordChannelPeaks;
    DSP* peaks = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &peaks), kOK);
    for (const auto& layout : layouts)
        for (int vorbis = 0; vorbis < layout.channels; ++vorbis)
        {
            SCOPED_TRACE(std::to_string(layout.channels) + " channels, Vorbis channel " +
                         std::to_string(vorbis));
            // A low tone, which the low-frequency channel keeps too.
            std::vector<double> hz(static_cast<size_t>(layout.channels), 0.0);
            hz[static_cast<size_t>(vorbis)] = 100.0;
            Sound* sound = nullptr;
            ASSERT_EQ(Create(oggtestfiles::SineOgg(hz, 48000, 9600, 1), kModeCreateSample, &sound), kOK);
            Channel* channel = Play(sound);
            ASSERT_EQ(channel->addDSP(peaks, nullptr), kOK);
            std::fill(std::begin(s_ChannelPeaks), std::end(s_ChannelPeaks), 0.0f);
            for (int i = 0; i < 9600 / 64; ++i)
                ASSERT_EQ(m_System->update(), kOK);
            EXPECT_EQ(s_PeakChannels, layout.channels);
            for (int c = 0; c < layout.channels; ++c)
                if (c == layout.place[static_cast<size_t>(vorbis)])
                    EXPECT_GT(s_ChannelPeaks[c], 0.2f) << c;
                else
                    EXPECT_LT(s_ChannelPeaks[c], 0.02f) << c;
            EXPECT_EQ(sound->release(), kOK);
        }
    EXPECT_EQ(peaks->release(), kOK);
}

TEST_F(KitSounds, ATrackerModuleStreamsFromItsWindowOfTheFile)
{
    const Bytes module = SquareModule(428);
    Bytes file(100, 0xAB);
    file.insert(file.end(), module.begin(), module.end());
    file.resize(file.size() + 50, 0xCD);
    const std::string path = ::testing::TempDir() + "AudioKitTrackerWindow.bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.fileOffset = 100;
    info.length = static_cast<unsigned>(module.size());
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), kModeCreateStream | kMode2D, &info, &sound), kOK);
    unsigned length = 0;
    EXPECT_EQ(sound->getLength(&length, kTimeUnitMS), kOK);
    EXPECT_EQ(length, 1920u);
    Play(sound);
    const std::vector<float> left = Mix(48000 / 2 / 64);
    EXPECT_NEAR(Frequency(left, 0, left.size()), kSquareModuleHz, kSquareModuleHz * 0.01);
    EXPECT_EQ(sound->release(), kOK);
    std::remove(path.c_str());
}
} // namespace

namespace
{
float s_ThreadGain = 1.0f;
float ThreadRolloff(void* channel, float)
{
    void* data = nullptr;
    static_cast<Channel*>(channel)->getUserData(&data);
    return data != nullptr ? s_ThreadGain : 1.0f;
}

// The no-sound output mixes on its own thread while the caller changes, plays and ends channels.
TEST(AudioKitNoSound, ChannelsChangeWhileTheMixerThreadPlaysThem)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    ASSERT_EQ(system->setOutput(kOutputNoSound), kOK);
    ASSERT_EQ(system->setDSPBufferSize(64, 2), kOK);
    ASSERT_EQ(system->set3DRolloffCallback(&ThreadRolloff), kOK);
    ASSERT_EQ(system->init(8, 0, nullptr), kOK);
    const Bytes bytes = Pcm16(std::vector<int16_t>(2000, 1000));
    CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                  kModeOpenMemory | kModeCreateCompressedSample | kMode3D | kModeLoopNormal,
                                  &info, &sound),
              kOK);
    int marker = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    int rounds = 0;
    std::vector<Channel*> kept;
    while (std::chrono::steady_clock::now() < until)
    {
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(-1, sound, false, &channel), kOK);
        channel->setUserData(&marker);
        channel->setVolume(0.5f);
        channel->setPan(rounds % 2 ? 0.5f : -0.5f);
        channel->setPosition(static_cast<unsigned>(rounds * 10 % 2000), kTimeUnitPCM);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        unsigned position = 0;
        EXPECT_EQ(channel->getPosition(&position, kTimeUnitPCM), kOK);
        EXPECT_LT(position, 2000u);
        EXPECT_EQ(system->update(), kOK);
        // Every other channel ends at once; the rest play on, four at most.
        if (rounds % 2 == 0)
            EXPECT_EQ(channel->stop(), kOK);
        else
            kept.push_back(channel);
        if (kept.size() > 4)
        {
            EXPECT_EQ(kept.front()->stop(), kOK);
            kept.erase(kept.begin());
        }
        ++rounds;
    }
    int playing = 0;
    EXPECT_EQ(system->getChannelsPlaying(&playing), kOK);
    EXPECT_GT(playing, 0);
    EXPECT_EQ(sound->release(), kOK);
    EXPECT_EQ(system->getChannelsPlaying(&playing), kOK);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(system->release(), kOK);
}
} // namespace

namespace
{
// A user sound counting up from its read position: sample n is n (PCM16), so what plays shows where
// the callbacks were asked to read from.
struct Counter
{
    int16_t next = 0;
    int reads = 0;
    std::vector<unsigned> seeks;
};
Counter s_Counter;

Result CountingRead(Sound* sound, void* data, unsigned length)
{
    void* userData = nullptr;
    EXPECT_EQ(sound->getUserData(&userData), kOK);
    EXPECT_EQ(userData, &s_Counter);
    ++s_Counter.reads;
    int16_t* samples = static_cast<int16_t*>(data);
    for (unsigned i = 0; i < length / 2; ++i)
        samples[i] = s_Counter.next++;
    return kOK;
}

Result CountingSeek(Sound*, int subsound, unsigned position, TimeUnit unit)
{
    EXPECT_EQ(subsound, 0);
    EXPECT_EQ(unit, kTimeUnitPCM);
    s_Counter.seeks.push_back(position);
    s_Counter.next = static_cast<int16_t>(position);
    return kOK;
}
} // namespace

TEST_F(KitSounds, UserSoundsTakeTheirFramesFromThePCMCallbacks)
{
    CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = 3000 * 2;
    info.numChannels = 1;
    info.defaultFrequency = 48000;
    info.format = kFormatPCM16;
    info.userData = &s_Counter;
    info.pcmReadCallback = &CountingRead;
    info.pcmSetPosCallback = &CountingSeek;

    struct Case
    {
        const char* name;
        unsigned mode;
        // A sample is read whole at open; a stream only as it plays.
        bool readAtOpen;
    };
    const Case cases[] = {
        {"sample", kModeCreateSample, true},
        {"compressed sample, kept as a sample", kModeCreateCompressedSample, true},
        {"stream", kModeCreateStream, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Counter = Counter();
        Sound* sound = nullptr;
        ASSERT_EQ(m_System->createSound(nullptr, c.mode | kModeOpenUser | kMode2D, &info, &sound), kOK);
        EXPECT_EQ(s_Counter.reads > 0, c.readAtOpen);
        unsigned length = 0;
        EXPECT_EQ(sound->getLength(&length, kTimeUnitPCM), kOK);
        EXPECT_EQ(length, 3000u);
        Play(sound);
        const std::vector<float> left = Mix(2);
        ASSERT_EQ(left.size(), 128u);
        for (size_t i : {size_t(0), size_t(1), size_t(127)})
            EXPECT_FLOAT_EQ(left[i], static_cast<float>(i) / 32768.0f) << i;
        // A stream starts each play from its start through the set-position callback.
        if (!c.readAtOpen)
        {
            EXPECT_FALSE(s_Counter.seeks.empty());
            for (unsigned position : s_Counter.seeks)
                EXPECT_EQ(position, 0u);
        }
        EXPECT_EQ(sound->release(), kOK);
    }

    // Descriptions it cannot read are refused.
    struct Bad
    {
        const char* name;
        void (*spoil)(CreateSoundExInfo&);
    };
    const Bad bad[] = {
        {"no read callback", [](CreateSoundExInfo& i) { i.pcmReadCallback = nullptr; }},
        {"no channels", [](CreateSoundExInfo& i) { i.numChannels = 0; }},
        {"no rate", [](CreateSoundExInfo& i) { i.defaultFrequency = 0; }},
        {"no format", [](CreateSoundExInfo& i) { i.format = kFormatNone; }},
        {"less than a frame", [](CreateSoundExInfo& i) { i.length = 1; }},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.name);
        CreateSoundExInfo spoilt = info;
        b.spoil(spoilt);
        Sound* sound = nullptr;
        EXPECT_EQ(m_System->createSound(nullptr, kModeOpenUser | kModeCreateSample, &spoilt, &sound),
                  kErrInvalidParam);
        EXPECT_EQ(sound, nullptr);
    }
}

namespace
{
// A sound's own file access serving one in-memory file; the system's callbacks are never installed.
struct OwnFile
{
    Bytes bytes;
    std::vector<std::string> opened;
    int closes = 0;
};
OwnFile s_OwnFile;

Result OwnOpen(const char* name, int, unsigned* size, void** handle, void**)
{
    s_OwnFile.opened.push_back(name);
    if (std::strcmp(name, "own:bank") != 0)
        return kErrFileNotFound;
    *size = static_cast<unsigned>(s_OwnFile.bytes.size());
    *handle = new size_t(0);
    return kOK;
}
Result OwnClose(void* handle, void*)
{
    ++s_OwnFile.closes;
    delete static_cast<size_t*>(handle);
    return kOK;
}
Result OwnRead(void* handle, void* buffer, unsigned bytes, unsigned* got, void*)
{
    size_t& at = *static_cast<size_t*>(handle);
    const size_t left = s_OwnFile.bytes.size() - std::min(at, s_OwnFile.bytes.size());
    *got = static_cast<unsigned>(std::min<size_t>(bytes, left));
    std::memcpy(buffer, s_OwnFile.bytes.data() + at, *got);
    at += *got;
    return *got < bytes ? kErrFileEOF : kOK;
}
Result OwnSeek(void* handle, unsigned position, void*)
{
    *static_cast<size_t*>(handle) = position;
    return kOK;
}
} // namespace

TEST_F(KitSounds, ASoundsOwnFileCallbacksReadItsFile)
{
    s_OwnFile = OwnFile();
    const Bytes bank = Bank({Pcm16({700, 800})});
    s_OwnFile.bytes.assign(10, 0xEE);
    s_OwnFile.bytes.insert(s_OwnFile.bytes.end(), bank.begin(), bank.end());

    CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.fileOffset = 10;
    info.length = static_cast<unsigned>(bank.size());
    info.suggestedSoundType = kSoundTypeSampleBank;
    info.userOpen = &OwnOpen;
    info.userClose = &OwnClose;
    info.userRead = &OwnRead;
    info.userSeek = &OwnSeek;
    struct Case
    {
        const char* name;
        unsigned mode;
    };
    for (const Case& c : {Case{"sample", kModeCreateSample}, Case{"stream", kModeCreateStream}})
    {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        ASSERT_EQ(m_System->createSound("own:bank", c.mode | kMode2D, &info, &sound), kOK);
        Sound* member = nullptr;
        ASSERT_EQ(sound->getSubSound(0, &member), kOK);
        Play(member);
        const std::vector<float> left = Mix();
        EXPECT_FLOAT_EQ(left[0], 700.0f / 32768.0f);
        EXPECT_FLOAT_EQ(left[1], 800.0f / 32768.0f);
        EXPECT_EQ(sound->release(), kOK);
    }
    EXPECT_EQ(s_OwnFile.closes, static_cast<int>(s_OwnFile.opened.size()));

    // Its own open answers for the name: no file of that name is looked for elsewhere.
    Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound("own:missing", kModeCreateSample, &info, &sound), kErrFileNotFound);
    EXPECT_EQ(s_OwnFile.opened.back(), "own:missing");
}

// A group's mute silences what its head gives while its channels keep their time; its pitch scales the
// frequency of the channels in it and in the groups below; channels and sub-groups can be listed.
TEST_F(KitSounds, GroupsMuteScaleThePitchOfTheirTreeAndListChannelsAndSubGroups)
{
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOK);
    ChannelGroup* parent = nullptr;
    ChannelGroup* child = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("parent", &parent), kOK);
    ASSERT_EQ(m_System->createChannelGroup("child", &child), kOK);
    ASSERT_EQ(parent->addGroup(child), kOK);
    int count = -1;
    ASSERT_EQ(master->getNumGroups(&count), kOK);
    EXPECT_EQ(count, 1);
    ChannelGroup* listed = nullptr;
    ASSERT_EQ(master->getGroup(0, &listed), kOK);
    EXPECT_EQ(listed, parent);
    ASSERT_EQ(parent->getGroup(0, &listed), kOK);
    EXPECT_EQ(listed, child);
    EXPECT_EQ(parent->getGroup(1, &listed), kErrInvalidParam);
    ASSERT_EQ(child->getNumGroups(&count), kOK);
    EXPECT_EQ(count, 0);

    Sound* sound = nullptr;
    ASSERT_EQ(Create(Pcm16({0, 16384, 0, -16384}, 24000), kModeCreateSample, &sound), kOK);
    Channel* channel = Play(sound);
    ASSERT_EQ(channel->setMode(kModeLoopNormal), kOK);
    ASSERT_EQ(channel->setChannelGroup(child), kOK);
    ASSERT_EQ(child->getNumChannels(&count), kOK);
    EXPECT_EQ(count, 1);
    Channel* found = nullptr;
    ASSERT_EQ(child->getChannel(0, &found), kOK);
    EXPECT_EQ(found, channel);
    ASSERT_EQ(parent->getNumChannels(&count), kOK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(parent->getChannel(0, &found), kErrInvalidParam);

    // Pitch 2 on the parent plays the child's channel at 48000 Hz: a sample per frame.
    ASSERT_EQ(parent->setPitch(2.0f), kOK);
    float pitch = 0.0f;
    ASSERT_EQ(parent->getPitch(&pitch), kOK);
    EXPECT_EQ(pitch, 2.0f);
    EXPECT_EQ(parent->setPitch(-1.0f), kErrInvalidParam);
    std::vector<float> left = Mix();
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(left[i], (i % 4 == 1 ? 0.5f : i % 4 == 3 ? -0.5f : 0.0f)) << i;

    // Muted, the parent gives silence while the channel moves on: at a third of a sample per frame, 64
    // frames later it is 21 samples further.
    ASSERT_EQ(parent->setPitch(2.0f / 3.0f), kOK);
    ASSERT_EQ(parent->setMute(true), kOK);
    bool mute = false;
    ASSERT_EQ(parent->getMute(&mute), kOK);
    EXPECT_TRUE(mute);
    unsigned before = 0;
    ASSERT_EQ(channel->getPosition(&before, kTimeUnitPCM), kOK);
    left = Mix();
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f);
    unsigned after = 0;
    ASSERT_EQ(channel->getPosition(&after, kTimeUnitPCM), kOK);
    EXPECT_EQ(after, (before + 21) % 4);
    ASSERT_EQ(parent->setMute(false), kOK);
    left = Mix();
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.4f);
}
