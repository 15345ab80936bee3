#include "Runtime/Audio/Clip/AudioClip.h"

#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

PLIMO_REGISTER_CLASS(SampleClip, 271);
PLIMO_REGISTER_CLASS(AudioClip, 83);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

namespace
{
// Script sample buffers are filled one at a time, whichever kit thread asks.
Mutex& ScriptBufferLock()
{
    static Mutex lock;
    return lock;
}
} // namespace

AudioClip::AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : SampleClip(label, mode)
{
}

AudioClip::~AudioClip() = default;

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Length, "m_Length");
}

bool AudioClip::ScriptPCMReadCallback(void* buffer, uint32_t bytes)
{
    if (!m_Legacy)
    {
        LogReport(kLogModeError, GetInstanceID(), "Trying to call %s on non-legacy AudioClip!",
                  "AudioClip::ScriptPCMReadCallback(void*, unsigned int)");
        return false;
    }
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    if (calls.readSamples == nullptr)
        return false;
    Mutex::AutoLock lock(ScriptBufferLock());
    // Whole samples only: a trailing part of one is left as it is.
    return calls.readSamples(*this, buffer, bytes / sizeof(float));
}

void AudioClip::ScriptPCMSetPositionCallback(int32_t position)
{
    if (!m_Legacy)
    {
        LogReport(kLogModeError, GetInstanceID(), "Trying to call %s on non-legacy AudioClip!",
                  "AudioClip::ScriptPCMSetPositionCallback(int)");
        return;
    }
    if (GetAudioScriptCalls().setPosition != nullptr)
        GetAudioScriptCalls().setPosition(*this, position);
}
