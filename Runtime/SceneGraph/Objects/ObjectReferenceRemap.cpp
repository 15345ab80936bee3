/*
 * Resolves the ID first, then lets the object's own virtual transfer visit its references; a null
 * lookup visits nothing.
 */
#include "Runtime/SceneGraph/Objects/ObjectReferenceRemap.h"

#include "Runtime/SceneGraph/Objects/Object.h"

bool RemapObjectReferences(int32_t instanceID, ReferenceRemapTransfer& transfer)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return false;
    object->VirtualRedirectTransfer(transfer);
    return true;
}
