#pragma once

#include "Runtime/Audio/Clip/AudioClip.h"

// What a clip whose samples a script makes calls on its managed object: the reader fills a float array
// the bridge keeps and reuses, the seek passes the position. The audio kit's threads are attached to the
// managed runtime for each call that needs it and detached afterwards.
namespace Scripting
{
AudioClipScriptCalls MakeAudioClipScriptCalls();
} // namespace Scripting
