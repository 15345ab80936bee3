#pragma once

#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Core/Containers/DynamicArray.h"

// One recorded frame: copies of the avatar and controller memories and the frame's time.
struct AvatarPlaybackFrame
{
    void* avatarMemory = nullptr;
    void* controllerMemory = nullptr;
    float time = 0;
};

// The frames an animator recorded. It owns the copies: destruction frees both of every frame.
class AvatarPlayback
{
public:
    AvatarPlayback(kinevra::memory::Allocator* allocator, MemLabelIdentifier label)
        : m_Frames(label), m_Allocator(allocator), m_Label(label)
    {
    }
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    dynamic_array<AvatarPlaybackFrame> m_Frames;
    // 0 or less is unbounded; -1 also marks a buffer whose set-up failed.
    int32_t m_MaxFrameCount = 0;
    int32_t m_FirstFrameIndex = -1;
    int32_t m_LastFrameIndex = -1;
    int32_t m_CurrentFrameIndex = -1;
    kinevra::memory::Allocator* m_Allocator;
    MemLabelIdentifier m_Label;
};
