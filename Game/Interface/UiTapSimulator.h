#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Interface/UiTouch.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Synthetic taps through the root's own dispatch: each begins once its delay has run down and ends
// after its hold.

namespace Marrowtide
{
class UiTouchRoot;

class ScheduledTouch : public System::Object
{
    PLIMO_CLASS(ScheduledTouch, System::Object)
public:
    void Fire(brenic::Ref<UiTouchRoot> root);
    // False once the record is done.
    bool Tick(brenic::Ref<UiTouchRoot> root, float dt);

    UiTouch touch;
    float delay;
    float hold;
};

class UiTapSimulator : public GameBehaviour
{
    PLIMO_CLASS(UiTapSimulator, GameBehaviour)
public:
    using ScheduleList = System::Collections::Generic::List<brenic::Ref<ScheduledTouch>>;

    void Ctor();
    void ScheduleTap(PlimoEngine::Vector3 point, float delay);
    int32_t get_PendingCount() { return pending->get_Count(); }
    // Oldest first; a tap leaves once it has ended.
    brenic::Ref<ScheduleList> get_Pending() { return pending; }

    float holdTime;

private:
    void Start();
    void Update();

    brenic::Ref<UiTouchRoot> root;
    brenic::Ref<ScheduleList> pending;

    friend struct brenic::Describe<UiTapSimulator>;
};
} // namespace Marrowtide
