/*
 * Holds the default bone masses and creates humans, hands, handles and colliders as default
 * records through NewRecords.
 */
#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"


namespace kinevra
{
const float kHumanBoneDefaultMass[kHumanBoneCount] = {12, 10, 10, 4,   4,   0.8f, 0.8f, 2.5f, 12,   12,   1, 4, 0.5f,
                                                      0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};

// The table adds up to 82.5, so a 12 becomes about 0.145 and all masses together come to about 1.
// Indices start at -1, so a new human refers to no node or collider.
Human::Human()
{
    float sum = 0;
    for (float mass : kHumanBoneDefaultMass)
        sum += mass;
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        m_HumanBoneMass[i] = kHumanBoneDefaultMass[i] / sum;
        m_ColliderIndex[i] = -1;
    }
}

Human* CreateHuman(memory::Allocator& allocator)
{
    return NewRecords<Human>(allocator, 1);
}

Hand* CreateHand(memory::Allocator& allocator)
{
    return NewRecords<Hand>(allocator, 1);
}

Handle* AllocateHandles(memory::Allocator& allocator, uint32_t count)
{
    return NewRecords<Handle>(allocator, count);
}

Collider* AllocateColliders(memory::Allocator& allocator, uint32_t count)
{
    return NewRecords<Collider>(allocator, count);
}
} // namespace kinevra
