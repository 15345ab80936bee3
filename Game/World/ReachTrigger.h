#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// Tells when the player's character comes within range of a point on the ground; every character the
// save data restores is watched.

namespace Marrowtide
{
class Character;
class SaveData;

// Four floats and two integers; nothing reads them yet.
class ReachTriggerRecord : public System::Object
{
    PLIMO_CLASS(ReachTriggerRecord, System::Object)
public:
    float a, b, c, d;
    int32_t e, f;
};

class ReachTrigger : public GameBehaviour
{
    PLIMO_CLASS(ReachTrigger, GameBehaviour)
public:
    using ReachedHandler = System::Action<brenic::Ref<ReachTrigger>, brenic::Ref<Character>>;

    void Ctor();
    void add_Reached(brenic::Ref<ReachedHandler> handler);
    void remove_Reached(brenic::Ref<ReachedHandler> handler);

    void Start();
    void OnPlayerRestored(brenic::Ref<SaveData> saveData, brenic::Ref<Character> character);
    // Strictly within range on the ground.
    void OnPlayerMoved(brenic::Ref<Character> character);

    float range;
    bool once;
    PlimoEngine::Color markerColor;

private:
    brenic::Ref<System::Action<brenic::Ref<Character>>> MovedHandler();

    brenic::Ref<ReachedHandler> Reached;
    friend struct brenic::Describe<ReachTrigger>;
};
} // namespace Marrowtide
