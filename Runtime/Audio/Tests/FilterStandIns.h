#pragma once

#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Stands in for the scripting bridge in the audio tests: the components given a filter filter through
// it, managed arrays are plain float vectors, and the "script" zeroes one channel of every block or
// scribbles over it and raises.
namespace filterstandins
{
struct FloatArray
{
    std::vector<float> samples;
};

class Bridge
{
public:
    void Install()
    {
        s_Bridge = this;
        m_Previous = GetAudioScriptCalls();
        AudioScriptCalls calls = m_Previous;
        calls.componentFilterDSP = &FilterDSP;
        calls.newFloatArray = &NewArray;
        calls.floatArrayElements = [](void* array)
        { return static_cast<FloatArray*>(array)->samples.data(); };
        calls.floatArrayLength = [](void* array)
        { return static_cast<int32_t>(static_cast<FloatArray*>(array)->samples.size()); };
        calls.filterRead = &FilterRead;
        SetAudioScriptCalls(calls);
    }
    // Before the kit goes: the filters release their units.
    void Uninstall()
    {
        m_Filters.clear();
        SetAudioScriptCalls(m_Previous);
        s_Bridge = nullptr;
    }
    AudioCustomFilter& AddFilter(Object& component)
    {
        m_Filters[&component] = std::make_unique<AudioCustomFilter>(&component);
        return *m_Filters[&component];
    }
    void RemoveFilter(Object& component) { m_Filters.erase(&component); }
    AudioCustomFilter* Filter(Object& component)
    {
        auto found = m_Filters.find(&component);
        return found != m_Filters.end() ? found->second.get() : nullptr;
    }
    // Components that get their filter when it is first asked for, as scripts added later do.
    std::function<bool(Object&)> filtersOnDemand;
    size_t ArraysMade()
    {
        std::lock_guard<std::mutex> lock(m_ArrayMutex);
        return m_Arrays.size();
    }

    std::atomic<int> calls{0};
    std::atomic<int> lastLength{0};
    std::atomic<int> lastChannels{0};
    // The loudest sample of the last block the script was handed.
    std::atomic<float> lastPeak{0.0f};
    std::atomic<bool> raise{false};
    std::atomic<int> zeroChannel{0};

private:
    static audiokit::DSP* FilterDSP(Object& component, bool create)
    {
        auto found = s_Bridge->m_Filters.find(&component);
        if (found == s_Bridge->m_Filters.end())
        {
            if (!create || !s_Bridge->filtersOnDemand || !s_Bridge->filtersOnDemand(component))
                return nullptr;
            return s_Bridge->AddFilter(component).GetOrCreateDSP();
        }
        return create ? found->second->GetOrCreateDSP() : found->second->GetDSP();
    }
    static void* NewArray(int32_t length)
    {
        std::lock_guard<std::mutex> lock(s_Bridge->m_ArrayMutex);
        s_Bridge->m_Arrays.push_back(std::make_unique<FloatArray>());
        s_Bridge->m_Arrays.back()->samples.assign(static_cast<size_t>(length), 0.0f);
        return s_Bridge->m_Arrays.back().get();
    }
    static bool FilterRead(Object&, void* array, int32_t channels)
    {
        Bridge& bridge = *s_Bridge;
        std::vector<float>& samples = static_cast<FloatArray*>(array)->samples;
        bridge.calls.fetch_add(1);
        bridge.lastLength.store(static_cast<int>(samples.size()));
        bridge.lastChannels.store(channels);
        float peak = 0.0f;
        for (const float sample : samples)
            peak = std::max(peak, sample < 0.0f ? -sample : sample);
        bridge.lastPeak.store(peak);
        if (bridge.raise.load())
        {
            for (float& sample : samples)
                sample = 99.0f;
            return false;
        }
        for (size_t i = static_cast<size_t>(bridge.zeroChannel.load()); i < samples.size();
             i += static_cast<size_t>(channels))
            samples[i] = 0.0f;
        return true;
    }

    static inline Bridge* s_Bridge = nullptr;
    AudioScriptCalls m_Previous;
    std::map<Object*, std::unique_ptr<AudioCustomFilter>> m_Filters;
    std::mutex m_ArrayMutex;
    std::vector<std::unique_ptr<FloatArray>> m_Arrays;
};
} // namespace filterstandins
