#pragma once

#include "Runtime/Audio/Manager/AudioRegistry.h"
#include "Runtime/Audio/Source/AudioBehaviour.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

// The point sounds are heard from: while enabled it sends its game object's place, velocity and
// orientation to the kit as listener 0 every frame, and takes the script filters of its game object into
// the chain every effect-processed sound passes.
class AudioListener : public AudioBehaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    AudioListener(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioListener() override;
    static void InitializeClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Update() override;
    void FixedUpdate() override;
    void RegisterWithManager() override { AddToManager(); }
    void UnregisterFromManager() override { RemoveFromManager(); }
    void AddToManager();
    void RemoveFromManager();

    // The script filters of the game object join the chain every effect-processed sound passes.
    void ApplyFilters();

    const Vector3f& GetPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    // As of the last update, for sources that pass both matrices to spatializers.
    const Matrix4x4f& GetLocalToWorldMatrix() const { return m_LocalToWorld; }

    AudioRegistryNode<AudioListener> m_ManagerNode{this};

private:
    void ResolveVelocityUpdateMode();
    void DoUpdate();

    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint32_t m_VelocityUpdateMode = 0;
    Matrix4x4f m_WorldToLocal;
    Matrix4x4f m_LocalToWorld;
};
