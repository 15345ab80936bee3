#include "Game/Characters/WeaponRig.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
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
    current = models && modelIndex >= 0 && modelIndex < models->GetLength() ? (*models)[modelIndex] : nullptr;
}

void WeaponRig::BeginFire(Ref<IShotListener> listener_)
{
    listener = listener_;
    state = kWaitingForFire;
    shotIndex = 0;
    shotTimes = current ? current->times : brenic::NewArrayOf<float>(0);
}

PE::Vector3 WeaponRig::GetMuzzlePoint()
{
    if (!current)
        return get_Position();
    return get_CachedTransform()->TransformPoint(current->muzzleOffset);
}

void WeaponRig::SetBurstParameter(int32_t value)
{
    burstValue = value;
    if (PE::Object::op_Inequality(animatorComponent, nullptr))
        animatorComponent->SetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Burst")),
                                static_cast<float>(value));
}

void WeaponRig::Update()
{
    if (state == kIdle)
        return;
    const PE::AnimatorStateInfo info = animatorComponent->GetCurrentAnimatorStateInfo(0);
    const bool inFire = info.IsName(FireStateName());
    if (state == kWaitingForFire)
    {
        if (inFire)
            state = kFiring;
        return;
    }
    const int32_t shots = shotTimes ? shotTimes->GetLength() : 0;
    if (shotIndex < shots && info.get_normalizedTime() >= (*shotTimes)[shotIndex])
    {
        listener->OnShot(Ref<WeaponRig>(this), GetMuzzlePoint());
        ++shotIndex;
    }
    if (inFire)
        return;
    listener->OnFireEnd(Ref<WeaponRig>(this));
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
        .Field("muzzleOffset", &WeaponRig::Model::muzzleOffset, brenic::kFieldPublic)
        .Field("times", &WeaponRig::Model::times, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(WeaponRig, kMarrowtideImage, "", "WeaponRig")
{
    d.Field("FireFinished", &WeaponRig::FireFinished)
        .Field("animatorComponent", &WeaponRig::animatorComponent, brenic::kFieldPublic)
        .Field("state", &WeaponRig::state)
        .Field("models", &WeaponRig::models, brenic::kFieldPublic)
        .Field("current", &WeaponRig::current)
        .Field("listener", &WeaponRig::listener)
        .Field("shotIndex", &WeaponRig::shotIndex)
        .Field("shotTimes", &WeaponRig::shotTimes)
        .Field("burstValue", &WeaponRig::burstValue);
    d.Method("add_FireFinished", &WeaponRig::add_FireFinished);
    d.Method("remove_FireFinished", &WeaponRig::remove_FireFinished);
    d.Method("Select", &WeaponRig::Select);
    d.Method("BeginFire", &WeaponRig::BeginFire);
    d.Method("GetMuzzlePoint", &WeaponRig::GetMuzzlePoint);
    d.Method("SetBurstParameter", &WeaponRig::SetBurstParameter);
}
