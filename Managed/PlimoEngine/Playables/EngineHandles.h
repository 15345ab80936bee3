#pragma once

#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Runtime/Animation/Playables/HandleNode.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"

#include <cstddef>

// The bindings take the engine's handle types by address; the managed values share their layout, so
// the wrappers pass their own handle field where the engine's is expected.

namespace PlimoEngine::Playables
{
template <typename Managed, typename Native>
constexpr bool SameLayout()
{
    return sizeof(Managed) == sizeof(Native) && offsetof(Managed, m_Handle) == offsetof(Native, node) &&
           offsetof(Managed, m_Version) == offsetof(Native, version);
}
static_assert(SameLayout<PlayableHandle, ::PlayableHandle>());
static_assert(SameLayout<PlayableOutputHandle, ::PlayableOutputHandle>());
static_assert(SameLayout<PlayableGraph, ::PlayableGraphHandle>());
// Behaviours are called with the engine's frame data and handle as they are.
static_assert(sizeof(FrameData) == sizeof(::ScriptFrameData) && offsetof(FrameData, m_Flags) == offsetof(::ScriptFrameData, flags) &&
              offsetof(FrameData, m_EffectiveSpeed) == offsetof(::ScriptFrameData, effectiveSpeed));
static_assert(sizeof(Playable) == sizeof(::PlayableHandle));

inline ::PlayableHandle* Engine(PlayableHandle& handle)
{
    return reinterpret_cast<::PlayableHandle*>(&handle);
}
inline ::PlayableOutputHandle* Engine(PlayableOutputHandle& handle)
{
    return reinterpret_cast<::PlayableOutputHandle*>(&handle);
}
inline ::PlayableGraphHandle* Engine(PlayableGraph& graph)
{
    return reinterpret_cast<::PlayableGraphHandle*>(&graph);
}
} // namespace PlimoEngine::Playables
