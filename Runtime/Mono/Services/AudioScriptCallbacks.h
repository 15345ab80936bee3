#pragma once

#include "Runtime/Audio/Scripting/AudioScriptCalls.h"

// The audio system's calls into scripts: a clip's reader fills a float array the bridge keeps and
// reuses, a seek passes the position, a configuration change reaches AudioSettings. The audio kit's
// threads are attached to the managed runtime for each call that needs it and detached afterwards.
namespace Scripting
{
AudioScriptCalls MakeAudioScriptCalls();
} // namespace Scripting
