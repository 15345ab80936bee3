#pragma once

#include "Game/Combat/AttackListeners.h"
#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// Times a weapon's shots to the fire animation: after BeginFire it waits for the animator's fire state,
// calls the listener's OnShot at each shot time of the selected model (at most one a frame) and OnFireEnd
// once the fire state is left. Shown meshes and ejected copies join it with the weapon rig.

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
        PlimoEngine::Vector3 muzzleOffset;
        brenic::Ref<brenic::Array<float>> times;
    };
    using RigHandler = System::Action<brenic::Ref<WeaponRig>>;

    static brenic::Ref<System::String> FireStateName();

    void add_FireFinished(brenic::Ref<RigHandler> handler);
    void remove_FireFinished(brenic::Ref<RigHandler> handler);
    // An index outside the models selects none.
    void Select(int32_t modelIndex);
    // Restarts a sequence under way; with no model selected the sequence only reports its end.
    void BeginFire(brenic::Ref<IShotListener> listener_);
    PlimoEngine::Vector3 GetMuzzlePoint();
    // Whether another shot of the volley follows (1) or not (0): kept, and handed to the animator's
    // "Burst" parameter when there is an animator.
    void SetBurstParameter(int32_t value);

private:
    void Update();

    brenic::Ref<RigHandler> FireFinished;

public:
    brenic::Ref<PlimoEngine::Animator> animatorComponent;

private:
    int32_t state;

public:
    brenic::Ref<brenic::Array<brenic::Ref<Model>>> models;

private:
    brenic::Ref<Model> current;
    brenic::Ref<IShotListener> listener;
    int32_t shotIndex;
    brenic::Ref<brenic::Array<float>> shotTimes;

public:
    int32_t burstValue;

private:
    friend struct brenic::Describe<WeaponRig>;
};
} // namespace Marrowtide
