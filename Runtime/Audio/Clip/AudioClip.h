#pragma once

#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

// Sound data sources; so far the clip's length.
class SampleClip : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    SampleClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class AudioClip : public SampleClip
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    AudioClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioClip() override;

    // So far the name and the length of the stored description.
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds; }

    // Clips of the legacy kind may make their samples by script.
    bool IsLegacy() const { return m_Legacy; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }

    // The audio kit's requests, on its threads: samples for a buffer of that many bytes (false when
    // nothing was copied), and a seek.
    bool ScriptPCMReadCallback(void* buffer, uint32_t bytes);
    void ScriptPCMSetPositionCallback(int32_t position);

private:
    float m_Length = 0.0f;
    bool m_Legacy = false;
};
