#pragma once

#include "Runtime/SceneGraph/Tags/NamedObject.h"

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

    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds; }

private:
    float m_Length = 0.0f;
};
