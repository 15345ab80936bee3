/*
 * Builds the one shared host state on its first use.
 */
#include "Runtime/Audio/Manager/AudioHostState.h"

AudioHostState& GetAudioHostState()
{
    static AudioHostState s_State;
    return s_State;
}
