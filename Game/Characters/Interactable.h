#pragma once

#include "Game/Core/GameBehaviour.h"

// What can be picked, reached and attacked in the world: its radius and reach, the object that controls
// it and the point others aim at. Registration goes to the scene's target registry.

namespace Marrowtide
{
class Interactable : public GameBehaviour
{
    PLIMO_CLASS(Interactable, GameBehaviour)
public:
    void Ctor();
    // The own position.
    virtual PlimoEngine::Vector3 get_InteractionPoint() { return get_Position(); }
    virtual void SetController(brenic::Ref<System::Object> controller_) { controller = controller_; }
    brenic::Ref<System::Object> get_Controller() { return controller; }

    // Appended without a duplicate check when the scene has a registry; otherwise nothing.
    static void Register(brenic::Ref<System::Object> target);
    static void Unregister(brenic::Ref<System::Object> target);

    float radius;
    float reachRadius;
    // Never picked by a touch while hidden or while its pick layer is negative.
    bool hidden;
    int32_t pickLayer;

protected:
    brenic::Ref<System::Object> controller;
    brenic::Ref<System::Object> link;
    friend struct brenic::Describe<Interactable>;
};
} // namespace Marrowtide
