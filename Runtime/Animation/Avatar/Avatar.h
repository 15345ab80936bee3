#pragma once

#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/Transfer/ContainerTransfers.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

// A character's skeleton for the animation core: the avatar constant in the avatar's own blocks, the
// stored size of that constant, and the transform path of every name hash. Animators link to its
// dependents list and rebind when it sends "OnDidModifyAvatar".
class Avatar : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Avatar, NamedObject)
public:
    Avatar(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Avatar() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    // Rebuilds the map from human skeleton nodes to avatar nodes when it does not fit the human.
    void CheckConsistency() override;

    // Null when the avatar has no constant, or when the one it read was damaged and dropped.
    const kinevra::AvatarConstant* GetAsset() const { return m_Avatar; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    const StringTable& GetTOS() const { return m_TOS; }
    ObjectLinkList& GetDependents() { return m_Dependents; }

    // Building an avatar in code: the constant is made in GetAllocator() and handed over with its size.
    kinevra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    void SetAsset(kinevra::AvatarConstant* constant, uint32_t size);
    void SetTOS(const StringTable& table) { m_TOS = table; }

private:
    kinevra::AvatarConstant* EnsureConstant(size_t reserve);
    // After a read: repairs what the consistency check repairs, then drops a constant pose code could not
    // trust, with one error.
    void DropDamagedConstant();
    bool RebuildHumanSkeletonIndex();

    kinevra::memory::ChainedAllocator m_Allocator;
    kinevra::AvatarConstant* m_Avatar = nullptr;
    StringTable m_TOS;
    uint32_t m_AvatarSize = 0;
    ObjectLinkList m_Dependents;
};
