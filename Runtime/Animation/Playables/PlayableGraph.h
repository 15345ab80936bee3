#pragma once

#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <new>
#include <utility>

class Playable;
class PlayableOutput;

// A graph of playables and the outputs that read it. It owns both; destroying it makes every handle
// to it, its playables and its outputs stale.
class PlayableGraph
{
public:
    static PlayableGraph* Create();
    static void Destroy(PlayableGraph* graph);

    PlayableGraphHandle GetHandle();

    // Makes a playable of type T in the graph (labelled, 16-byte aligned) and links it in.
    template <typename T, typename... Args>
    T* CreatePlayable(Args&&... args)
    {
        void* memory = AllocateWithLabel(sizeof(T), 16, kMemDirector);
        if (memory == nullptr)
            return nullptr;
        T* playable = new (memory) T(std::forward<Args>(args)...);
        AddPlayable(playable);
        return playable;
    }
    // Makes an output of type T named by the CRC-32 of name and links it in.
    template <typename T>
    T* CreateOutput(const char* name)
    {
        void* memory = AllocateWithLabel(sizeof(T), 16, kMemDirector);
        if (memory == nullptr)
            return nullptr;
        T* output = new (memory) T(HashOutputName(name));
        AddOutput(output);
        return output;
    }

    // Walks every output's tree once: the frame number is the graph's, and the walk delivers the
    // notifications of the type. Without outputs there is nothing to walk, and a warning says so.
    void Evaluate(EvaluationType type, uint64_t audioClock, uint32_t sampleRate, double delta);
    // A manual evaluation of the next frame, then what the outputs do with it: script outputs deliver
    // ProcessFrame below their sources.
    void EvaluateNow(double delta);
    uint64_t GetFrameNumber() const { return m_FrameNumber; }
    double GetLastDelta() const { return m_LastDelta; }

    size_t GetPlayableCount() const { return m_Playables.size(); }
    Playable* GetPlayable(size_t index) const { return m_Playables[index]; }
    size_t GetOutputCount() const { return m_Outputs.size(); }
    PlayableOutput* GetOutput(size_t index) const { return m_Outputs[index]; }
    bool IsChanged() const { return m_Changed; }

    static uint32_t HashOutputName(const char* name);

private:
    PlayableGraph();
    ~PlayableGraph();
    void AddPlayable(Playable* playable);
    void AddOutput(PlayableOutput* output);

    dynamic_array<Playable*> m_Playables;
    dynamic_array<PlayableOutput*> m_Outputs;
    HandleNode* m_HandleNode = nullptr;
    uint64_t m_FrameNumber = 0;
    double m_LastDelta = 0.0;
    bool m_Changed = false;
};
