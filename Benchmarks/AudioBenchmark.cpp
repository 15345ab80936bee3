#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Runtime/Audio/Manager/AudioManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

// One 1024-frame stereo block through the kit graph the audio manager starts (output unit, master group,
// master unit, the four volume groups, one source unit feeding "FX_UseVol"), beside a plain loop that does
// the same copies and sums over buffers of its own: per unit, clear the input, add each input's output by
// its mix, copy the input to the output.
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

void BM_StartUpTopologyBlock(benchmark::State& state)
{
    audiokit::System* system = s_Manager->GetFMODSystem();
    for (auto _ : state)
        system->update();
}
BENCHMARK(BM_StartUpTopologyBlock);

// The same path as plain buffers: source, FX_UseVol, FX_IgnoreVol, NoFX_UseVol, NoFX_IgnoreVol, the
// master unit, the master group's head and the output unit.
void BM_SameCopiesAndSumsLoop(benchmark::State& state)
{
    struct Unit
    {
        std::vector<float> in = std::vector<float>(kFloats);
        std::vector<float> out = std::vector<float>(kFloats);
        std::vector<const Unit*> inputs;
        float volume = 1.0f;
    };
    Unit source, fxUse, fxIgnore, noFxUse, noFxIgnore, masterUnit, masterHead, output;
    fxUse.inputs = {&source};
    fxIgnore.inputs = {&fxUse};
    noFxIgnore.inputs = {&noFxUse};
    masterUnit.inputs = {&noFxIgnore, &fxIgnore};
    masterHead.inputs = {&masterUnit};
    output.inputs = {&masterHead};
    Unit* const order[] = {&fxUse, &fxIgnore, &noFxUse, &noFxIgnore, &masterUnit, &masterHead, &output};
    for (auto _ : state)
    {
        for (unsigned i = 0; i < kFloats; ++i)
            source.out[i] = 0.25f;
        for (Unit* unit : order)
        {
            std::memset(unit->in.data(), 0, sizeof(float) * kFloats);
            for (const Unit* input : unit->inputs)
                for (unsigned i = 0; i < kFloats; ++i)
                    unit->in[i] += input->out[i] * 1.0f;
            std::memcpy(unit->out.data(), unit->in.data(), sizeof(float) * kFloats);
            if (unit->volume != 1.0f)
                for (unsigned i = 0; i < kFloats; ++i)
                    unit->out[i] *= unit->volume;
        }
        benchmark::DoNotOptimize(output.out[0]);
    }
}
BENCHMARK(BM_SameCopiesAndSumsLoop);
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

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_StartUpTopologyBlock", "BM_SameCopiesAndSumsLoop"}});

    source->release();
    Object::DestroyAndFree(s_Manager);
    audiokit::UnregisterAllOutputDrivers();
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
