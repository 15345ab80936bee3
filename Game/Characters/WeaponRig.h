#pragma once

#include "Game/Combat/AttackListeners.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Effects/Debris.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// Shows the carried weapon's model and times its shots to the fire animation: after BeginFire it waits for
// the animator's fire state, calls the listener's OnShot at each shot time of the selected model (at most
// one a frame) and OnFireEnd once the fire state is left.

namespace Marrowtide
{
class WeaponRig : public GameBehaviour
{
    PLIMO_CLASS(WeaponRig, GameBehaviour)
public:
    // One weapon look: where shots leave, in the rig's space, and when, as normalised times of the clip.
    class Model : public System::Object
    {
        PLIMO_CLASS(Model, System::Object)
    public:
        int32_t index;
        brenic::Ref<System::String> name;
        brenic::Ref<PlimoEngine::Mesh> mesh;
        PlimoEngine::Vector3 muzzleOffset;
        brenic::Ref<brenic::Array<float>> times;
    };
    using RigHandler = System::Action<brenic::Ref<WeaponRig>>;

    static brenic::Ref<System::String> FireStateName();
    static brenic::Ref<System::String> BurstParameterName();

    void Ctor();

    void add_FireFinished(brenic::Ref<RigHandler> handler);
    void remove_FireFinished(brenic::Ref<RigHandler> handler);
    // An index outside the models selects none and shows no mesh; a rig without a mesh filter shows none.
    void Select(int32_t modelIndex);
    // Restarts a sequence under way, the old listener told nothing; with no model selected the sequence
    // only reports its end.
    void BeginFire(brenic::Ref<IShotListener> listener_);
    PlimoEngine::Vector3 GetMuzzlePoint();
    // 1 while more shots of the volley follow, 0 for a single shot or the volley's last.
    void SetBurstParameter(float value);
    // A copy of the selected model flying away from the point; nothing without a debris prefab or model.
    void EjectWeapon(PlimoEngine::Vector3 point);
    brenic::Ref<Model> get_Current() { return current; }

private:
    void Update();
    void OnValidate();

    brenic::Ref<RigHandler> FireFinished;

public:
    brenic::Ref<PlimoEngine::Animator> animatorComponent;
    brenic::Ref<PlimoEngine::MeshFilter> meshFilter;
    brenic::Ref<Debris> ejectPrefab;

private:
    int32_t state;

public:
    brenic::Ref<brenic::Array<brenic::Ref<Model>>> models;

private:
    brenic::Ref<Model> current;
    brenic::Ref<IShotListener> listener;
    int32_t shotIndex;
    brenic::Ref<brenic::Array<float>> shotTimes;
    int32_t burstParameterId;

    friend struct brenic::Describe<WeaponRig>;
};
} // namespace Marrowtide
