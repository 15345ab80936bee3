#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/MixerUnits.h"
#include "Runtime/Audio/Playables/AudioPlayables.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Video/AudioRingBuffer.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Tools/DataWriter/SoundBuilder.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// One 1024-frame stereo block through the kit graph the audio manager starts (output unit, master group,
// master unit, the four volume groups, one source unit feeding "FX_UseVol"), beside a plain loop that does
// the same copies and sums over buffers of its own: per unit, clear the input, add each input's output by
// its mix, copy the input to the output. The same block with 32 channels playing a 44100 Hz sample
// resampled to 48000 Hz into "FX_UseVol", beside the plain loop with the same linear resampling and sums
// added; and a second of Ogg Vorbis decoded into a sample by the kit, beside vorbisfile reading the same
// bytes into floats directly. The per-frame update of 256 playing 3-D sources (parameter cache, then the
// channel calls, which a channel without a kit channel records for later), beside the same arithmetic and
// stores as a plain loop over arrays. A video's 1024-frame stereo block written into its ring and read
// out again, beside memcpy of the same bytes in and out. The stage-5 apply of a playable graph of 64
// playing clip playables under 8 mixers (one audio output each, no target), beside a plain loop issuing
// the same kit calls on the same channels, connections and groups, and the floor of those calls made
// through the engine's channel instances.
namespace
{
const unsigned kFrames = 1024;
const int kChannels = 2;
const unsigned kFloats = kFrames * kChannels;

AudioManager* s_Manager = nullptr;

bool DiscardOpen(void*, int, int)
{
    return true;
}
void DiscardWrite(void*, const float* samples, unsigned, int)
{
    benchmark::DoNotOptimize(samples[0]);
}
bool DiscardClose(void*)
{
    return true;
}

audiokit::Result WriteSource(audiokit::DSPState*, float*, float* out, unsigned length, int, int channels)
{
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] = 0.25f;
    return audiokit::kOK;
}

// The playable graph's clips play from start-up on, for its apply; a block of the mixing benchmarks
// mixes only the channels it names.
void SetGraphChannelsPaused(bool paused);

void BM_StartUpTopologyBlock(benchmark::State& state)
{
    audiokit::System* system = s_Manager->GetFMODSystem();
    SetGraphChannelsPaused(true);
    for (auto _ : state)
        system->update();
    SetGraphChannelsPaused(false);
}
BENCHMARK(BM_StartUpTopologyBlock);

// The same path as plain buffers: source, FX_UseVol, FX_IgnoreVol, NoFX_UseVol, NoFX_IgnoreVol, the
// master unit, the master group's head and the output unit.
struct PlainTopology
{
    struct Unit
    {
        std::vector<float> in = std::vector<float>(kFloats);
        std::vector<float> out = std::vector<float>(kFloats);
        std::vector<const Unit*> inputs;
        float volume = 1.0f;
    };
    Unit source, fxUse, fxIgnore, noFxUse, noFxIgnore, masterUnit, masterHead, output;

    PlainTopology()
    {
        fxUse.inputs = {&source};
        fxIgnore.inputs = {&fxUse};
        noFxIgnore.inputs = {&noFxUse};
        masterUnit.inputs = {&noFxIgnore, &fxIgnore};
        masterHead.inputs = {&masterUnit};
        output.inputs = {&masterHead};
    }
    // channels (length × stereo) is added into FX_UseVol's input, as the kit mixes a group's channels.
    template <class AddChannels>
    void Run(AddChannels&& addChannels)
    {
        Unit* const order[] = {&fxUse, &fxIgnore, &noFxUse, &noFxIgnore, &masterUnit, &masterHead, &output};
        for (unsigned i = 0; i < kFloats; ++i)
            source.out[i] = 0.25f;
        for (Unit* unit : order)
        {
            std::memset(unit->in.data(), 0, sizeof(float) * kFloats);
            for (const Unit* input : unit->inputs)
                for (unsigned i = 0; i < kFloats; ++i)
                    unit->in[i] += input->out[i] * 1.0f;
            if (unit == &fxUse)
                addChannels(unit->in.data());
            std::memcpy(unit->out.data(), unit->in.data(), sizeof(float) * kFloats);
            if (unit->volume != 1.0f)
                for (unsigned i = 0; i < kFloats; ++i)
                    unit->out[i] *= unit->volume;
        }
        benchmark::DoNotOptimize(output.out[0]);
    }
};

void BM_SameCopiesAndSumsLoop(benchmark::State& state)
{
    PlainTopology topology;
    for (auto _ : state)
        topology.Run([](float*) {});
}
BENCHMARK(BM_SameCopiesAndSumsLoop);

const int kPlayingChannels = 32;
const unsigned kSampleFrames = 44100;
std::vector<audiokit::Channel*> s_Playing;

// 32 looping channels of a mono 44100 Hz sample, each from its own place, in "FX_UseVol".
void BM_KitMixes32ResampledChannels(benchmark::State& state)
{
    audiokit::System* system = s_Manager->GetFMODSystem();
    SetGraphChannelsPaused(true);
    for (audiokit::Channel* channel : s_Playing)
        channel->setPaused(false);
    for (auto _ : state)
        system->update();
    for (audiokit::Channel* channel : s_Playing)
        channel->setPaused(true);
    SetGraphChannelsPaused(false);
}
BENCHMARK(BM_KitMixes32ResampledChannels);

// The same: per channel and frame, the two neighbouring samples interpolated, added to both sides.
void BM_SameResamplingAndSumsLoop(benchmark::State& state)
{
    std::vector<float> sample(kSampleFrames);
    for (unsigned i = 0; i < kSampleFrames; ++i)
        sample[i] = 0.5f * std::sin(0.0627f * static_cast<float>(i));
    std::vector<double> positions(kPlayingChannels);
    for (int c = 0; c < kPlayingChannels; ++c)
        positions[c] = c * 1000.0;
    const double step = 44100.0 / 48000.0;
    PlainTopology topology;
    for (auto _ : state)
        topology.Run(
            [&](float* into)
            {
                for (int c = 0; c < kPlayingChannels; ++c)
                {
                    double position = positions[c];
                    for (unsigned f = 0; f < kFrames; ++f)
                    {
                        const unsigned index = static_cast<unsigned>(position);
                        const float a = sample[index];
                        const float b = sample[index + 1 < kSampleFrames ? index + 1 : index];
                        const float value = a + (b - a) * static_cast<float>(position - index);
                        into[f * 2] += value;
                        into[f * 2 + 1] += value;
                        position += step;
                        if (position >= kSampleFrames)
                            position -= kSampleFrames;
                    }
                    positions[c] = position;
                }
            });
}
BENCHMARK(BM_SameResamplingAndSumsLoop);

std::vector<uint8_t> s_Ogg;

void BM_KitDecodesOggIntoASample(benchmark::State& state)
{
    audiokit::System* system = s_Manager->GetFMODSystem();
    audiokit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(s_Ogg.size());
    for (auto _ : state)
    {
        audiokit::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(s_Ogg.data()),
                            audiokit::kModeOpenMemory | audiokit::kModeCreateSample, &info, &sound);
        unsigned length = 0;
        sound->getLength(&length, audiokit::kTimeUnitPCM);
        benchmark::DoNotOptimize(length);
        sound->release();
    }
}
BENCHMARK(BM_KitDecodesOggIntoASample);

struct OggMemory
{
    const uint8_t* data;
    size_t size;
    size_t at;
};
size_t OggMemoryRead(void* buffer, size_t size, size_t count, void* source)
{
    OggMemory& memory = *static_cast<OggMemory*>(source);
    const size_t bytes = std::min(size * count, memory.size - memory.at);
    std::memcpy(buffer, memory.data + memory.at, bytes);
    memory.at += bytes;
    return size == 0 ? 0 : bytes / size;
}
int OggMemorySeek(void* source, ogg_int64_t offset, int whence)
{
    OggMemory& memory = *static_cast<OggMemory*>(source);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? int64_t(memory.at)
                                              : int64_t(memory.size);
    if (base + offset < 0 || base + offset > int64_t(memory.size))
        return -1;
    memory.at = static_cast<size_t>(base + offset);
    return 0;
}
long OggMemoryTell(void* source)
{
    return static_cast<long>(static_cast<OggMemory*>(source)->at);
}

// vorbisfile on the same bytes, the decoded floats interleaved into a buffer that grows as the kit's does.
void BM_VorbisfileReadsTheSameOgg(benchmark::State& state)
{
    for (auto _ : state)
    {
        OggMemory memory = {s_Ogg.data(), s_Ogg.size(), 0};
        OggVorbis_File file;
        const ov_callbacks callbacks = {&OggMemoryRead, &OggMemorySeek, nullptr, &OggMemoryTell};
        ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
        std::vector<float> frames;
        int section = 0;
        float** pcm = nullptr;
        long got;
        while ((got = ov_read_float(&file, &pcm, 4096, &section)) > 0)
            frames.insert(frames.end(), pcm[0], pcm[0] + got);
        benchmark::DoNotOptimize(frames.data());
        ov_clear(&file);
    }
}
BENCHMARK(BM_VorbisfileReadsTheSameOgg);
const int kSources = 256;
std::vector<AudioSource*> s_Sources;
std::vector<SoundChannel> s_SourceChannels;

void BM_Update256Sources(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kSources; ++i)
        {
            s_Sources[i]->AddChannelToUpdate(s_SourceChannels[i]);
            s_Sources[i]->UpdateChannels();
        }
}
BENCHMARK(BM_Update256Sources);

// The floor under the update that is not its arithmetic: per source the transform's world position, the
// channel handle passed through the update list, and the thirteen channel calls with their checks.
void BM_Floor256SourcesTransformsAndChannelCalls(benchmark::State& state)
{
    std::vector<SoundChannel> list;
    list.reserve(1);
    for (auto _ : state)
        for (int i = 0; i < kSources; ++i)
        {
            const Transform* transform =
                static_cast<Transform*>(s_Sources[i]->GetGameObject().GetTransformComponent());
            const Vector3f world = transform->GetPosition();
            benchmark::DoNotOptimize(world);
            list.push_back(s_SourceChannels[i]);
            SoundChannelInstance& channel = *list.back().GetInstance();
            const audiokit::Vector position = {world.x, world.y, world.z};
            channel.set3DAttributes(position, position);
            channel.set3DPanLevel(1.0f);
            channel.set3DSpread(0.0f);
            channel.setPan(0.0f);
            channel.set3DMinMaxDistance(1.0f, 500.0f);
            audiokit::ReverbChannelProperties reverb = {0, 0, 0, nullptr};
            channel.getReverbProperties(&reverb);
            channel.setReverbProperties(reverb);
            channel.UpdatePitch();
            channel.set3DDopplerLevel(1.0f);
            channel.SetSpatializationRevision(0);
            channel.UpdateVolume();
            channel.setMute(false);
            channel.setPriority(128);
            benchmark::DoNotOptimize(channel.isVirtual());
            list.clear();
        }
}
BENCHMARK(BM_Floor256SourcesTransformsAndChannelCalls);

// The same per source: world position and matrices read, velocity, distance, the curves' single keys,
// logarithmic rolloff, the reverb level, doppler, then the thirteen values a channel records.
void BM_SameSourceArithmeticLoop(benchmark::State& state)
{
    struct Recorded
    {
        float position[3], velocity[3], panLevel, spread, pan, minDistance, maxDistance, frequency,
            dopplerLevel, volume, attenuation;
        int room, priority;
        bool mute;
    };
    struct Source
    {
        float position[3], cached[3];
        float matrix[16];
        float panKey, spreadKey, reverbKey, volume;
    };
    std::vector<Source> sources(kSources);
    std::vector<Recorded> recorded(kSources);
    float listenerMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < kSources; ++i)
    {
        Source& source = sources[i];
        source.position[0] = static_cast<float>(i % 16);
        source.position[1] = 0.0f;
        source.position[2] = 2.0f + static_cast<float>(i / 16);
        std::memcpy(source.cached, source.position, sizeof(source.cached));
        std::memcpy(source.matrix, listenerMatrix, sizeof(source.matrix));
        source.panKey = 1.0f;
        source.spreadKey = 0.0f;
        source.reverbKey = 1.0f;
        source.volume = 1.0f;
    }
    const float listener[3] = {0.0f, 0.0f, 0.0f};
    const float listenerVelocity[3] = {0.0f, 0.0f, 0.0f};
    const float inverseDelta = 50.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kSources; ++i)
        {
            Source& source = sources[i];
            Recorded& out = recorded[i];
            float velocity[3], relative[3], relativeVelocity[3];
            for (int k = 0; k < 3; ++k)
            {
                velocity[k] = (source.position[k] - source.cached[k]) * inverseDelta;
                source.cached[k] = source.position[k];
                relative[k] = source.position[k] - listener[k];
                relativeVelocity[k] = velocity[k] - listenerVelocity[k];
            }
            const float distance =
                std::sqrt(relative[0] * relative[0] + relative[1] * relative[1] + relative[2] * relative[2]);
            const float blend = std::clamp(source.panKey, 0.0f, 1.0f);
            const float spread = std::clamp(source.spreadKey, 0.0f, 1.0f) * 360.0f;
            const float mix = source.reverbKey;
            int room = 0;
            if (mix > 1.1f)
                room = 1000;
            else if (mix > 1.0f)
                room = static_cast<int>((mix - 1.0f) * 10000.0f);
            else if (mix > 0.0f)
                room = static_cast<int>(2000.0f * std::log10(mix));
            const float along = distance > 0.0f
                                    ? (relativeVelocity[0] * relative[0] + relativeVelocity[1] * relative[1] +
                                       relativeVelocity[2] * relative[2]) /
                                          distance
                                    : 0.0f;
            const float doppler = 1.0f - blend + blend * std::max((340.0f - along) / 340.0f, 1e-6f);
            float matrices[32];
            std::memcpy(matrices, source.matrix, sizeof(source.matrix));
            std::memcpy(matrices + 16, listenerMatrix, sizeof(listenerMatrix));
            benchmark::DoNotOptimize(matrices);
            const float attenuation = std::clamp(1.0f / std::max(distance, 1e-6f), 0.0f, 1.0f);
            std::memcpy(out.position, source.position, sizeof(out.position));
            std::memcpy(out.velocity, velocity, sizeof(out.velocity));
            out.panLevel = blend;
            out.spread = spread;
            out.pan = 0.0f;
            out.minDistance = 1.0f;
            out.maxDistance = 500.0f;
            out.room = room;
            out.frequency = 44100.0f * doppler;
            out.dopplerLevel = 1.0f;
            out.volume = source.volume;
            out.mute = false;
            out.priority = 128;
            out.attenuation = attenuation;
        }
        benchmark::DoNotOptimize(recorded.data());
    }
}
BENCHMARK(BM_SameSourceArithmeticLoop);
// The ring of a 2-channel 48000 Hz video (524288 bytes): one block in from the decoder, one block out
// to the mixer, wrapping round the storage as a long playback does.
void BM_VideoRingWriteThenRead(benchmark::State& state)
{
    AudioRingBuffer ring;
    ring.Allocate(AudioRingBuffer::CapacityFor(2, 48000), kMemAudio);
    std::vector<float> in(kFloats, 0.25f), out(kFloats);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ring.Write(in.data(), kFloats, kChannels));
        benchmark::DoNotOptimize(ring.Read(out.data(), kFloats, kChannels));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VideoRingWriteThenRead);

// The same bytes copied into storage of the ring's size and back, at the same advancing offset.
void BM_MemcpyTheSameBlock(benchmark::State& state)
{
    const size_t capacity = AudioRingBuffer::CapacityFor(2, 48000);
    std::vector<uint8_t> storage(capacity);
    std::vector<float> in(kFloats, 0.25f), out(kFloats);
    const size_t bytes = kFloats * sizeof(float);
    size_t offset = 0;
    for (auto _ : state)
    {
        std::memcpy(storage.data() + offset, in.data(), bytes);
        std::memcpy(out.data(), storage.data() + offset, bytes);
        offset = (offset + bytes) % capacity;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyTheSameBlock);

// A ducking unit over a 1024-frame stereo block whose side chain sits above the threshold, through its
// process callback as the effect host calls it.
const uint32_t kDuckFrames = 1024;
struct DuckBlock
{
    std::vector<float> in, out, side;
    DuckBlock() : in(kDuckFrames * 2), out(kDuckFrames * 2), side(kDuckFrames * 2)
    {
        for (uint32_t i = 0; i < kDuckFrames * 2; ++i)
        {
            in[i] = std::sin(0.05f * static_cast<float>(i));
            side[i] = 0.8f * std::sin(0.031f * static_cast<float>(i));
        }
    }
};
const float kDuckSettings[kDuckParameterCount] = {-20.0f, 4.0f, 0.01f, 0.2f, 3.0f, 6.0f, 1.0f};

void BM_DuckVolumeBlock(benchmark::State& state)
{
    DuckBlock block;
    AudioEffectState effect{};
    effect.sampleRate = 48000;
    effect.sideChainBuffer = block.side.data();
    DuckVolumeCreate(&effect);
    for (int i = 0; i < kDuckParameterCount; ++i)
        DuckVolumeSetParameter(&effect, i, kDuckSettings[i]);
    for (auto _ : state)
    {
        DuckVolumeProcess(&effect, block.in.data(), block.out.data(), kDuckFrames, 2, 2);
        benchmark::DoNotOptimize(block.out.data());
    }
    DuckVolumeRelease(&effect);
}
BENCHMARK(BM_DuckVolumeBlock);

// The same detector and gain curve written inline over plain arrays.
void BM_SameDuckingFormulasLoop(benchmark::State& state)
{
    DuckBlock block;
    const float* p = kDuckSettings;
    float envelope = 0.0f;
    for (auto _ : state)
    {
        const float samples = 2.0f * 48000.0f;
        const float attack = 1.0f - std::pow(0.00999999f, 1.0f / (samples * p[2]));
        const float release = 1.0f - std::pow(0.00999999f, 1.0f / (samples * p[3]));
        const float makeUp = std::pow(10.0f, p[4] * 0.05f);
        const float threshold = std::pow(10.0f, -p[0] * 0.1f);
        const float kneeLow = std::pow(10.0f, -p[5] * 0.1f);
        const float kneeHigh = 1.0f / kneeLow;
        const float slope = (1.0f / p[1] - 1.0f) * 0.5f;
        const float kneeCoefficient = slope * 0.025f / p[5];
        for (uint32_t i = 0; i < kDuckFrames * 2; ++i)
        {
            const float detector = block.in[i] + (block.side[i] - block.in[i]) * p[6];
            const float power = detector * detector + 1e-11f;
            envelope += (power - envelope) * (power > envelope ? attack : release) + 1e-16f;
            const float x = threshold * envelope;
            float gain = makeUp;
            if (x >= kneeHigh)
                gain = makeUp * std::pow(x, slope);
            else if (x >= kneeLow)
            {
                const float above = 10.0f * std::log10(x) + p[5];
                gain = makeUp * std::pow(10.0f, kneeCoefficient * above * above);
            }
            block.out[i] = block.in[i] * gain;
        }
        benchmark::DoNotOptimize(block.out.data());
    }
}
BENCHMARK(BM_SameDuckingFormulasLoop);

// The graph of the apply benchmark and the kit objects its update walk reaches.
struct PlayableApplyGraph
{
    static const int kMixers = 8;
    static const int kClipsPerMixer = 8;
    PlayableGraph* graph = nullptr;
    std::vector<PlayableOutput*> outputs;
    std::vector<AudioMixerPlayable*> mixers;
    std::vector<AudioClipPlayable*> clips;
};
PlayableApplyGraph s_Apply;

void SetGraphChannelsPaused(bool paused)
{
    for (AudioClipPlayable* playable : s_Apply.clips)
        if (playable->GetChannel().IsValid())
            if (audiokit::Channel* channel = playable->GetChannel()->GetFMODChannel())
                channel->setPaused(paused);
}

void PrepareApplyOutputs()
{
    PlayableFrameInfo frame = {};
    frame.audioClock = 1000000;
    frame.sampleRate = 48000;
    for (PlayableOutput* output : s_Apply.outputs)
        output->OnPrepareFrame(frame);
}

void BM_PlayableGraphApply64Clips(benchmark::State& state)
{
    for (auto _ : state)
    {
        // What the evaluation of the frame leaves for the apply: the audio clock of each output.
        PrepareApplyOutputs();
        AudioPlayableOutput::OnApplyFMOD(s_Apply.outputs.data(), s_Apply.outputs.size());
    }
}
BENCHMARK(BM_PlayableGraphApply64Clips);

// The same kit calls as the update walk: per mixer the mix of its unit's connection and its group's
// audibility, per clip its pan level, pan, reverb room (read and written) and volume.
void BM_SameApplyKitCallsLoop(benchmark::State& state)
{
    std::vector<audiokit::DSPConnection*> connections;
    std::vector<audiokit::ChannelGroup*> groups;
    std::vector<audiokit::Channel*> channels;
    for (AudioMixerPlayable* mixer : s_Apply.mixers)
    {
        connections.push_back(mixer->GetConnection());
        groups.push_back(mixer->GetChannelGroup());
    }
    for (AudioClipPlayable* clip : s_Apply.clips)
        channels.push_back(clip->GetChannel()->GetFMODChannel());
    for (auto _ : state)
    {
        PrepareApplyOutputs();
        for (int m = 0; m < PlayableApplyGraph::kMixers; ++m)
        {
            for (int c = 0; c < PlayableApplyGraph::kClipsPerMixer; ++c)
            {
                audiokit::Channel* channel = channels[m * PlayableApplyGraph::kClipsPerMixer + c];
                channel->set3DPanLevel(0.0f);
                channel->setPan(0.0f);
                audiokit::ReverbChannelProperties props = {0, 0, 0, nullptr};
                channel->getReverbProperties(&props);
                props.room = -10000;
                channel->setReverbProperties(&props);
                channel->setVolume(0.125f);
            }
            connections[m]->setMix(1.0f);
            groups[m]->setAudibilityFactor(1.0f);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SameApplyKitCallsLoop);

// The floor under the update walk that is not the walk: the same calls through the channel handles and
// instances, with the main-thread checks every channel operation makes. The apply sits on this floor;
// what it costs over the raw kit calls is these checks.
void BM_FloorApplyThroughChannelInstances(benchmark::State& state)
{
    std::vector<SoundChannel> channels;
    for (AudioClipPlayable* clip : s_Apply.clips)
        channels.push_back(clip->GetChannel());
    for (auto _ : state)
    {
        PrepareApplyOutputs();
        for (int m = 0; m < PlayableApplyGraph::kMixers; ++m)
        {
            for (int c = 0; c < PlayableApplyGraph::kClipsPerMixer; ++c)
            {
                SoundChannelInstance* instance = channels[m * PlayableApplyGraph::kClipsPerMixer + c].GetInstance();
                instance->set3DPanLevel(0.0f);
                instance->setPan(0.0f);
                audiokit::ReverbChannelProperties props = {0, 0, 0, nullptr};
                instance->getReverbProperties(&props);
                props.room = -10000;
                instance->setReverbProperties(props);
                instance->m_MixWeight = 0.125f;
                instance->UpdateVolume();
            }
            s_Apply.mixers[m]->GetConnection()->setMix(1.0f);
            s_Apply.mixers[m]->GetChannelGroup()->setAudibilityFactor(1.0f);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorApplyThroughChannelInstances);

// A clip on a 48000 Hz mono tone in the engine's current folder; playing channels for every clip
// playable of the graph after the first apply and a few kit frames.
bool BuildPlayableApplyGraph(std::vector<Object*>& clips)
{
    std::string error;
    std::vector<uint8_t> member;
    if (!EncodeTone(440.0, 1.0, 48000, 1, "wav", member, error))
        return false;
    const std::vector<uint8_t> bank = MakeSampleBank({member});
    const std::string path = (std::filesystem::temp_directory_path() / "AudioBenchmarkTone.resS").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fwrite(bank.data(), 1, bank.size(), file);
    std::fclose(file);
    StreamedResource resource;
    resource.m_Source = "AudioBenchmarkTone.resS";
    resource.m_Size = bank.size();
    SampleClip::Description description;
    description.frequency = 48000;
    description.length = 1.0f;
    AudioClip& clip =
        *static_cast<AudioClip*>(Object::CreateObjectOfType(AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetDescription(description, resource);
    clips.push_back(&clip);

    s_Apply.graph = PlayableGraph::Create();
    for (int m = 0; m < PlayableApplyGraph::kMixers; ++m)
    {
        AudioMixerPlayable* mixer = s_Apply.graph->CreatePlayable<AudioMixerPlayable>();
        s_Apply.mixers.push_back(mixer);
        for (int c = 0; c < PlayableApplyGraph::kClipsPerMixer; ++c)
        {
            AudioClipPlayable* playable = s_Apply.graph->CreatePlayable<AudioClipPlayable>();
            playable->SetClip(&clip);
            playable->SetLooped(true);
            Playable::Connect(playable, mixer, 0, -1);
            mixer->SetInputWeight(c, 0.125f);
            s_Apply.clips.push_back(playable);
        }
        AudioPlayableOutput* output =
            s_Apply.graph->CreateOutput<AudioPlayableOutput>(("Mix" + std::to_string(m)).c_str());
        output->SetSourcePlayable(mixer);
        output->SetTarget(nullptr);
        s_Apply.outputs.push_back(output);
    }
    s_Apply.graph->Play();
    if (DirectorScheduler* director = DirectorScheduler::Get())
        director->ProcessCommands();
    s_Apply.graph->Evaluate(kEvaluationNormal, 1000000, 48000, 0.02);
    AudioPlayableOutput::OnApplyFMOD(s_Apply.outputs.data(), s_Apply.outputs.size());
    for (int frame = 0; frame < 100; ++frame)
        s_Manager->Update();
    for (AudioClipPlayable* playable : s_Apply.clips)
        if (!playable->GetChannel().IsValid() || playable->GetChannel()->GetFMODChannel() == nullptr)
            return false;
    for (AudioMixerPlayable* mixer : s_Apply.mixers)
        if (mixer->GetConnection() == nullptr || !mixer->AudibilityApplies())
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    KeepOnCurrentProcessor();
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);

    audiokit::DriverRecord driver = {};
    std::snprintf(driver.name, sizeof(driver.name), "discard");
    driver.speakerMode = 2;
    driver.sink = audiokit::OutputSink{&DiscardOpen, &DiscardWrite, &DiscardClose, nullptr};
    audiokit::RegisterOutputDriver(driver);
    s_Manager = static_cast<AudioManager*>(
        Object::CreateObjectOfType(AudioManager::GetClassTypeRecord(), 0, kMemBaseObject));
    s_Manager->PostLoad(kPostLoadFromFile);
    if (s_Manager->GetFMODSystem() == nullptr)
    {
        std::fprintf(stderr, "AudioBenchmark: the kit did not start\n");
        return 1;
    }
    audiokit::DSPDescription description = {};
    std::snprintf(description.name, sizeof(description.name), "source");
    description.read = &WriteSource;
    audiokit::DSP* source = nullptr;
    s_Manager->GetFMODSystem()->createDSP(&description, &source);
    audiokit::DSP* head = nullptr;
    s_Manager->GetChannelGroup_FX_UseVolume()->getDSPHead(&head);
    head->addInput(source, nullptr);
    // The first update starts the output; the blocks come after.
    s_Manager->GetFMODSystem()->update();

    std::string error;
    std::vector<uint8_t> wav;
    if (!EncodeTone(440.0, 1.0, 44100, 1, "wav", wav, error) ||
        !EncodeTone(440.0, 1.0, 44100, 1, "ogg", s_Ogg, error))
    {
        std::fprintf(stderr, "AudioBenchmark: %s\n", error.c_str());
        return 1;
    }
    audiokit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(wav.size());
    audiokit::Sound* sample = nullptr;
    s_Manager->GetFMODSystem()->createSound(reinterpret_cast<const char*>(wav.data()),
                                            audiokit::kModeOpenMemory | audiokit::kModeCreateSample |
                                                audiokit::kModeLoopNormal | audiokit::kMode2D,
                                            &info, &sample);
    for (int c = 0; c < kPlayingChannels; ++c)
    {
        audiokit::Channel* channel = nullptr;
        s_Manager->GetFMODSystem()->playSound(-1, sample, true, &channel);
        channel->setChannelGroup(s_Manager->GetChannelGroup_FX_UseVolume());
        channel->setPosition(static_cast<unsigned>(c * 1000), audiokit::kTimeUnitPCM);
        s_Playing.push_back(channel);
    }

    // 256 sources in a 16 x 16 grid in front of a listener, each driving one channel.
    SetPlayModeActive(true);
    GameObject* ears = NewGameObjectWithComponents("Ears", "Transform", "AudioListener", nullptr);
    std::vector<GameObject*> speakers;
    for (int i = 0; i < kSources; ++i)
    {
        GameObject* speaker = NewGameObjectWithComponents("Speaker", "Transform", nullptr);
        speaker->QueryComponent<Transform>()->SetPosition(
            Vector3f(static_cast<float>(i % 16), 0.0f, 2.0f + static_cast<float>(i / 16)));
        AudioSource* source =
            static_cast<AudioSource*>(AddComponent(*speaker, AudioSource::GetClassTypeRecord()));
        s_Sources.push_back(source);
        s_SourceChannels.push_back(SoundChannel::Create(SoundHandle(), false));
        speakers.push_back(speaker);
    }

    // The playable graph's clips load their sound from the engine's current folder.
    SetGameManager(kAudioManager, s_Manager);
    const bool madeFileSystem = GetFileSystem() == nullptr;
    if (madeFileSystem)
        CreateFileSystem();
    const core::string previousFolder = FileSystem::SetCurrentDirectory(std::filesystem::temp_directory_path().c_str());
    std::vector<Object*> clips;
    if (!BuildPlayableApplyGraph(clips))
    {
        std::fprintf(stderr, "AudioBenchmark: the playable graph's channels did not start\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_StartUpTopologyBlock", "BM_SameCopiesAndSumsLoop"},
                          {"BM_KitMixes32ResampledChannels", "BM_SameResamplingAndSumsLoop"},
                          {"BM_KitDecodesOggIntoASample", "BM_VorbisfileReadsTheSameOgg"},
                          {"BM_Update256Sources", "BM_SameSourceArithmeticLoop"},
                          {"BM_Floor256SourcesTransformsAndChannelCalls", "BM_SameSourceArithmeticLoop"},
                          {"BM_Update256Sources", "BM_Floor256SourcesTransformsAndChannelCalls"},
                          {"BM_VideoRingWriteThenRead", "BM_MemcpyTheSameBlock"},
                          {"BM_DuckVolumeBlock", "BM_SameDuckingFormulasLoop"},
                          {"BM_PlayableGraphApply64Clips", "BM_SameApplyKitCallsLoop"},
                          {"BM_FloorApplyThroughChannelInstances", "BM_SameApplyKitCallsLoop"},
                          {"BM_PlayableGraphApply64Clips", "BM_FloorApplyThroughChannelInstances"}});

    PlayableGraph::Destroy(s_Apply.graph);
    if (DirectorScheduler* director = DirectorScheduler::Get())
        director->ProcessCommands();
    for (Object* clip : clips)
        Object::DestroyAndFree(clip);
    std::remove((std::filesystem::temp_directory_path() / "AudioBenchmarkTone.resS").string().c_str());
    FileSystem::SetCurrentDirectory(previousFolder.c_str());
    if (madeFileSystem)
        DestroyFileSystem();

    for (SoundChannel& channel : s_SourceChannels)
        if (SoundChannelInstance* instance = channel.GetInstance())
            instance->Stop();
    s_SourceChannels.clear();
    s_Sources.clear();
    for (GameObject* speaker : speakers)
        DestroyObjectImmediateChecked(speaker, true);
    DestroyObjectImmediateChecked(ears, true);

    sample->release();
    source->release();
    SetGameManager(kAudioManager, nullptr);
    Object::DestroyAndFree(s_Manager);
    audiokit::UnregisterAllOutputDrivers();
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
