/*
 * Steps a small state machine once per Update, reading the animator and passing its progress on to
 * one listener. Select chooses the model that supplies the mesh, muzzle offset and shot times, so
 * it has to come before BeginFire, which takes the times over for the whole sequence. From then on
 * Update moves from waiting to firing to idle, calling the listener on the way and raising
 * FireFinished at the end. OnValidate only prepares the model list and plays no part in firing.
 */
#include "Game/Characters/WeaponRig.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// BeginFire enters at waiting from whatever state the rig is in; Update makes the other two moves.
enum : int32_t
{
    kIdle = 0,
    kWaitingForFire = 1,
    kFiring = 2,
};
} // namespace

Ref<System::String> WeaponRig::FireStateName()
{
    return brenic::Strings::FromUtf8("Fire");
}

Ref<System::String> WeaponRig::BurstParameterName()
{
    return brenic::Strings::FromUtf8("Burst");
}

void WeaponRig::Ctor()
{
    // Hashed once here, so SetBurstParameter relies on Ctor having run.
    burstParameterId = PE::Animator::StringToHash(BurstParameterName());
}

void WeaponRig::add_FireFinished(Ref<RigHandler> handler)
{
    AddHandler(FireFinished, handler);
}
void WeaponRig::remove_FireFinished(Ref<RigHandler> handler)
{
    RemoveHandler(FireFinished, handler);
}

void WeaponRig::Select(int32_t modelIndex)
{
    // The tests run left to right, so a null array is never measured. With three models, 0 to 2
    // select one, while -1 and 3 give null.
    current = models && modelIndex >= 0 && modelIndex < models->GetLength() ? (*models)[modelIndex] : nullptr;
    if (Exists(meshFilter))
        meshFilter->set_sharedMesh(current ? current->mesh : nullptr);
}

void WeaponRig::BeginFire(Ref<IShotListener> listener_)
{
    listener = listener_;
    // Set even without a model: Update then still waits for the fire state and reports when it is
    // left.
    state = kWaitingForFire;
    if (!current)
    {
        // The empty array replaces the times of an earlier sequence, so none of those can fire
        // now.
        shotTimes = brenic::NewArrayOf<float>(0);
        return;
    }
    shotIndex = 0;
    shotTimes = current->times ? current->times : brenic::NewArrayOf<float>(0);
    // Two or more times, such as 0.2 and 0.5, start the volley with 1; one or none gives 0.
    SetBurstParameter(shotTimes->GetLength() > 1 ? 1.0f : 0.0f);
}

PE::Vector3 WeaponRig::GetMuzzlePoint()
{
    // Without a model there is no offset to apply, so the rig's own position stands in for the
    // muzzle.
    if (!current)
        return get_Position();
    return get_CachedTransform()->TransformPoint(current->muzzleOffset);
}

void WeaponRig::SetBurstParameter(float value)
{
    animatorComponent->SetFloat(burstParameterId, value);
}

void WeaponRig::EjectWeapon(PE::Vector3 point)
{
    if (!Exists(ejectPrefab) || !current)
        return;
    const PE::Vector3 position = get_Position();
    Ref<Debris> copy =
        CastCopy<Debris>(PE::Object::Instantiate(Ref<PE::Object>(ejectPrefab), position, get_Rotation()));
    // The template may wait inactive beside the character; its copy flies.
    copy->get_gameObject()->SetActive(true);
    // Position minus point heads away from the point: a rig at x = 3 and a point at x = 1 give +x.
    // Normalising drops the distance, so only the direction reaches the debris.
    copy->Launch(current->mesh, PE::Vector3::op_Subtraction(position, point).get_normalized());
}

void WeaponRig::OnValidate()
{
    if (!models)
        return;
    for (int32_t i = 0; i < models->GetLength(); ++i)
    {
        Ref<Model> model = (*models)[i];
        if (!model)
            continue;
        // Only empty names are filled in, so a name already given stays.
        if (brenic::Strings::IsNullOrEmpty(model->name) && Exists(model->mesh))
            model->name = model->mesh->get_name();
        // Null slots count too: with slot 1 empty, the model after it gets index 2, which is the
        // number Select expects.
        model->index = i;
    }
}

void WeaponRig::Update()
{
    if (state == kIdle)
        return;
    const PE::AnimatorStateInfo info = animatorComponent->GetCurrentAnimatorStateInfo(0);
    const bool inFire = info.IsName(FireStateName());
    if (state == kWaitingForFire)
    {
        // Shot times are first compared in the next Update, not in this one.
        if (inFire)
            state = kFiring;
        return;
    }
    const int32_t shots = shotTimes ? shotTimes->GetLength() : 0;
    // Only the next time is compared, so the times need ascending order. At 0.3, shots due at 0.2
    // and 0.25 leave in two successive updates.
    if (shotIndex < shots && info.get_normalizedTime() >= (*shotTimes)[shotIndex])
    {
        listener->OnShot(Ref<WeaponRig>(this), GetMuzzlePoint());
        ++shotIndex;
    }
    if (inFire)
        return;
    listener->OnFireEnd(Ref<WeaponRig>(this));
    // Idle is set before the event so that a handler calling BeginFire keeps the state it sets;
    // set afterwards, it would cancel the new sequence.
    state = kIdle;
    RaiseEvent(FireFinished, Ref<WeaponRig>(this));
}
} // namespace Marrowtide

using Marrowtide::WeaponRig;
PLIMO_DESCRIBE(WeaponRig::Model, kMarrowtideImage, "", "WeaponRig/Model")
{
    d.Serializable();
    d.Field("index", &WeaponRig::Model::index, brenic::kFieldPublic)
        .Field("name", &WeaponRig::Model::name, brenic::kFieldPublic)
        .Field("mesh", &WeaponRig::Model::mesh, brenic::kFieldPublic)
        .Field("muzzleOffset", &WeaponRig::Model::muzzleOffset, brenic::kFieldPublic)
        .Field("times", &WeaponRig::Model::times, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(WeaponRig, kMarrowtideImage, "", "WeaponRig")
{
    d.Field("FireFinished", &WeaponRig::FireFinished)
        .Field("animatorComponent", &WeaponRig::animatorComponent, brenic::kFieldPublic)
        .Field("meshFilter", &WeaponRig::meshFilter, brenic::kFieldPublic)
        .Field("ejectPrefab", &WeaponRig::ejectPrefab, brenic::kFieldPublic)
        .Field("state", &WeaponRig::state)
        .Field("models", &WeaponRig::models, brenic::kFieldPublic)
        .Field("current", &WeaponRig::current)
        .Field("listener", &WeaponRig::listener)
        .Field("shotIndex", &WeaponRig::shotIndex)
        .Field("shotTimes", &WeaponRig::shotTimes)
        .Field("burstParameterId", &WeaponRig::burstParameterId);
    d.Method("add_FireFinished", &WeaponRig::add_FireFinished);
    d.Method("remove_FireFinished", &WeaponRig::remove_FireFinished);
    d.Method("Select", &WeaponRig::Select);
    d.Method("BeginFire", &WeaponRig::BeginFire);
    d.Method("GetMuzzlePoint", &WeaponRig::GetMuzzlePoint);
    d.Method("SetBurstParameter", &WeaponRig::SetBurstParameter);
    d.Method("EjectWeapon", &WeaponRig::EjectWeapon);
    d.Method("get_Current", &WeaponRig::get_Current);
}
