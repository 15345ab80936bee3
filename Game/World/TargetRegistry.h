#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The scene's list of things that can be picked and attacked. So far registration and typed listing;
// the touch gestures that pick from it join it with the world touch gestures.

namespace Marrowtide
{
class TargetRegistry : public GameBehaviour
{
    PLIMO_CLASS(TargetRegistry, GameBehaviour)
public:
    using ObjectList = System::Collections::Generic::List<brenic::Ref<System::Object>>;

    void Ctor();
    static void Cctor() {}
    // The scene's registry, found on first use and again once destroyed; null when there is none.
    static brenic::Ref<TargetRegistry> get_Instance();

    // No duplicate check.
    void AddTarget(brenic::Ref<System::Object> target);
    void RemoveTarget(brenic::Ref<System::Object> target);
    // A new list of the registered objects of class T that still exist, in registration order.
    template <typename T>
    brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> GetTargets();

    brenic::Ref<ObjectList> targets;

private:
    bool Exists(brenic::Ref<System::Object> target);
    static brenic::Ref<TargetRegistry> instance;
    friend struct brenic::Describe<TargetRegistry>;
};

template <typename T>
brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> TargetRegistry::GetTargets()
{
    auto found = brenic::New<System::Collections::Generic::List<brenic::Ref<T>>>();
    const int32_t count = targets->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        brenic::Ref<T> target = brenic::As<T>(targets->get_Item(i));
        if (target && Exists(target))
            found->Add(target);
    }
    return found;
}
} // namespace Marrowtide
