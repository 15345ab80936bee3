/*
 * Registers Rigidbody with the class system; its constructor only forwards to Component.
 */
#include "Runtime/Physics/Bodies/Rigidbody.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(Rigidbody, 54);

Rigidbody::Rigidbody(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode)
{
}

Rigidbody::~Rigidbody() = default;
