/*
 * Keeps one process-wide pointer and passes each new value to the reference mapping, so a single
 * call switches both.
 */
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"

namespace
{
ObjectPersistence* s_Persistence = nullptr;
}

ObjectPersistence* SetObjectPersistence(ObjectPersistence* persistence)
{
    ObjectPersistence* previous = s_Persistence;
    s_Persistence = persistence;
    SetPersistentReferenceMapping(persistence);
    return previous;
}

ObjectPersistence* GetObjectPersistence()
{
    return s_Persistence;
}
