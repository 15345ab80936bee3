#pragma once

#include "Game/World/UnitSpawner.h"

// Unit spawners that also hand every new unit their reference, through the components it has.

namespace Marrowtide
{
class LinkedSpawner : public UnitSpawner
{
    PLIMO_CLASS(LinkedSpawner, UnitSpawner)
public:
    void OnSpawned(brenic::Ref<Character> spawned) override;

    brenic::Ref<PlimoEngine::Object> reference;
};

class DoubleLinkedSpawner : public UnitSpawner
{
    PLIMO_CLASS(DoubleLinkedSpawner, UnitSpawner)
public:
    // The linked component's reference and the follower's target.
    void OnSpawned(brenic::Ref<Character> spawned) override;

    brenic::Ref<PlimoEngine::Object> reference;
};

class AltLinkedSpawner : public UnitSpawner
{
    PLIMO_CLASS(AltLinkedSpawner, UnitSpawner)
public:
    void OnSpawned(brenic::Ref<Character> spawned) override;

    brenic::Ref<PlimoEngine::Object> reference;
};
} // namespace Marrowtide
