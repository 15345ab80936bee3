/*
 * Holds the one table of script calls; setting it replaces every entry.
 */
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"

namespace
{
AudioScriptCalls s_Calls;
} // namespace

void SetAudioScriptCalls(const AudioScriptCalls& calls)
{
    s_Calls = calls;
}

const AudioScriptCalls& GetAudioScriptCalls()
{
    return s_Calls;
}
