#pragma once

#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

class Transform;

// A scene light. Its parameters live in a counted SharedLightData that frames in flight share; every write
// makes the record unique first. Registered while enabled in an active game object.
class Light : public Behaviour, public LightListNode
{
    PLIMO_DECLARE_OBJECT_CLASS(Light, Behaviour)
public:
    // The halo and flare values without render settings.
    static constexpr float kHaloStrength = 0.5f;
    static constexpr float kFlareStrength = 1.0f;
    static constexpr float kFlareFadeSpeed = 3.0f;

    Light(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Light() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    const SharedLightData& GetLightData() const { return *m_SharedData; }
    SharedLightData* GetSharedLightData() const { return m_SharedData; }
    // Copy-on-write: a record someone else holds is replaced by a private copy.
    SharedLightData& GetWritableLightData();
    void MakeSharedDataUnique();

    void RecalculateLightData();
    void UpdateHalo();
    void UpdateFlare();
    // Registered and its transform unchanged since the last application.
    bool IsTransformCurrent() const;
    void EnsureTransformCurrent();
    void ApplyTransformChange();

    // Parameter setters as scripts and animation reach them.
    void SetIntensity(float intensity);
    void SetRange(float range);
    void SetSpotAngle(float angle);
    void SetColor(const ColorRGBA& color);

    int32_t GetFlare() const { return m_Flare.GetInstanceID(); }
    void SetFlare(int32_t flareInstanceID);
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

private:
    Transform* GetTransform() const;
    bool IsWantedInScene() const;

    SharedLightData* m_SharedData;
    PPtr<Object> m_Flare;
    int32_t m_HaloHandle;
    int32_t m_FlareHandle;
};

PLIMO_DECLARE_CLASS_REGISTRATION(Light);

class GenericPropertyBinding;
// The animated properties of lights (binding slot 25), each known by the CRC-32 of its path. The binding
// is made on first use; the data writer asks it which curves are the lights'.
GenericPropertyBinding& GetLightAnimationBinding();
void RegisterLightAnimationBindings();
void UnregisterLightAnimationBindings();
constexpr int kLightBindingKind = 25;
