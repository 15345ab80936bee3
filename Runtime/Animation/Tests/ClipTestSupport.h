/*
 * Builds clips in memory from plain lists of keys, samples and constants. MakeClip flattens the
 * frames into one array of 32-bit words and stores each part through FillArray, with all memory
 * coming from the caller's allocator.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include <cstring>
#include <vector>

namespace clip_test
{
// One frame of a key stream: {curve, c0, c1, c2, c3} per key.
struct StreamKey
{
    uint32_t curve;
    float c[4];
};
struct StreamFrame
{
    float time;
    std::vector<StreamKey> keys;
};

// Copies the bits without converting the number: 1.0f becomes 0x3F800000.
inline uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// Copies raw bytes, so T must be trivially copyable. The count is set even if no memory is
// returned.
template <typename T>
inline void FillArray(kinevra::OffsetPtr<T>& target, uint32_t& count, const std::vector<T>& values,
                      kinevra::memory::Allocator& allocator)
{
    count = static_cast<uint32_t>(values.size());
    T* data = kinevra::NewRecords<T>(allocator, values.size());
    if (data != nullptr)
        std::memcpy(data, values.data(), sizeof(T) * values.size());
    target.Set(data);
}

// A clip's curves laid out as stored data holds them.
inline kinevra::Clip* MakeClip(kinevra::memory::Allocator& allocator, uint32_t streamedCurves,
                               const std::vector<StreamFrame>& frames, uint32_t denseCurves = 0,
                               int32_t denseFrames = 0, float sampleRate = 0, float beginTime = 0,
                               const std::vector<float>& samples = {},
                               const std::vector<float>& constants = {})
{
    kinevra::Clip* clip = kinevra::NewRecords<kinevra::Clip>(allocator, 1);
    std::vector<uint32_t> words;
    for (const StreamFrame& frame : frames)
    {
        // A frame is its time, its key count and five words per key, so one key makes seven words.
        words.push_back(FloatWord(frame.time));
        words.push_back(static_cast<uint32_t>(frame.keys.size()));
        for (const StreamKey& key : frame.keys)
        {
            words.push_back(key.curve);
            for (float c : key.c)
                words.push_back(FloatWord(c));
        }
    }
    FillArray(clip->m_StreamedClip.data, clip->m_StreamedClip.dataSize, words, allocator);
    // Taken from the caller and not counted from the keys, so the two can disagree.
    clip->m_StreamedClip.curveCount = streamedCurves;
    clip->m_DenseClip.m_CurveCount = denseCurves;
    clip->m_DenseClip.m_FrameCount = denseFrames;
    clip->m_DenseClip.m_SampleRate = sampleRate;
    clip->m_DenseClip.m_BeginTime = beginTime;
    FillArray(clip->m_DenseClip.m_SampleArray, clip->m_DenseClip.m_SampleArraySize, samples, allocator);
    FillArray(clip->m_ConstantClip.data, clip->m_ConstantClip.curveCount, constants, allocator);
    clip->m_Binding.Set(kinevra::NewRecords<kinevra::ValueArrayConstant>(allocator, 1));
    return clip;
}
} // namespace clip_test
