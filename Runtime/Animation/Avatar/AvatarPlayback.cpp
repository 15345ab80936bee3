/*
 * Destroying a playback frees both memory copies of each frame under the playback's own label.
 */
#include "Runtime/Animation/Avatar/AvatarPlayback.h"

#include "Runtime/Core/Memory/MemoryManager.h"

AvatarPlayback::~AvatarPlayback()
{
    for (AvatarPlaybackFrame& frame : m_Frames)
    {
        FreeWithLabel(frame.avatarMemory, m_Label);
        FreeWithLabel(frame.controllerMemory, m_Label);
    }
}
