#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <cstdint>

class Object;
class Transform;

// Source and clone instance IDs of one cloned object.
struct ClonePair
{
    int32_t source;
    int32_t clone;
};
// Sorted by source ID once production is done, then searched by bisection.
typedef dynamic_array<ClonePair> ClonePairTable;

// Maps references to objects of the cloned set to their clones; others stay.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const ClonePairTable& table) : m_Table(&table) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override;

private:
    const ClonePairTable* m_Table;
};

// Cloning a game object or a component attached to one copies the whole game object with its
// components and its subtree; any other object is copied alone. The copy is a streamed write of each
// source read back into a fresh object, with references into the set remapped to the clones.
Object* CloneSingle(Object& source);
Object* CloneSingleWithParent(Object& source, Transform& parent, bool worldPositionStays);
Object* InstantiateSingle(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* InstantiateSingleWithParent(Object& source, Transform& parent, const Vector3f& position,
                                    const Quaternionf& rotation);

// The building blocks, for callers that wake clones themselves.
Object* CloneCore(Object& source, Transform* parent, ClonePairTable& pairs);
Object* InstantiateCore(Object& source, Transform* parent, const Vector3f& position,
                        const Quaternionf& rotation, ClonePairTable& pairs);
void WakeClones(Object*& result, ClonePairTable& pairs);
void CopyWorldPose(Object& source, Object& clone);

// The scripting layer gives a cloned script component its source's script.
typedef void (*CloneScriptHook)(Object& source, Object& clone);
void SetCloneScriptHook(CloneScriptHook hook);
