#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"

// A body the simulation moves. So far only what colliders name: the body their shape's actor carries.
class Rigidbody : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(Rigidbody, Component)
public:
    Rigidbody(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Rigidbody() override;
};
