/*
 * Owns an avatar's constant data, which lives in blocks of the object's own allocator, and keeps
 * it fit for use. A constant is created on demand or set from outside, then repaired and
 * validated; one that fails validation is dropped, leaving a null pointer. Objects linked as
 * dependents are messaged after loading and before destruction.
 */
#include "Runtime/Animation/Avatar/AvatarTransfer.h"

#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <cstring>

PLIMO_REGISTER_CLASS(Avatar, 90);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Avatar)

using namespace kinevra;

Avatar::Avatar(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(label), m_Dependents(this, label)
{
}

// Members free the dependents, the table and every block.
Avatar::~Avatar() = default;

namespace
{
// The stored size comes from the file: a larger constant still loads, in more blocks.
constexpr size_t kMaxAvatarReserve = 4u << 20;
} // namespace

// The reserve counts only on the call that creates the constant; later calls return the existing
// one.
AvatarConstant* Avatar::EnsureConstant(size_t reserve)
{
    if (m_Avatar == nullptr)
    {
        m_Allocator.Reserve(reserve < kMaxAvatarReserve ? reserve : kMaxAvatarReserve);
        m_Avatar = CreateAvatarConstant(m_Allocator);
    }
    return m_Avatar;
}

void Avatar::SetAsset(AvatarConstant* constant, uint32_t size)
{
    m_Avatar = constant;
    m_AvatarSize = size;
}

// The table repair comes before validation, so the constant is judged with its rebuilt table.
void Avatar::DropDamagedConstant()
{
    if (m_Avatar == nullptr)
        return;
    // The repair reads only the two skeletons' counts and IDs; it runs when those are sound.
    const AvatarConstant& c = *m_Avatar;
    if (!c.m_Human.IsNull() && !c.m_Human->m_Skeleton.IsNull() && IsValidSkeleton(*c.m_Human->m_Skeleton) &&
        (c.m_AvatarSkeleton.IsNull() || IsValidSkeleton(*c.m_AvatarSkeleton)))
        RebuildHumanSkeletonIndex();
    if (ValidateAvatarConstant(*m_Avatar))
        return;
    LogReport(kLogModeError, GetInstanceID(),
              "Avatar '%s' has a damaged skeleton (nodes out of order or past its arrays); it is not used.",
              GetName());
    // The reset frees the memory the constant stands in, so the pointer must be cleared with it.
    m_Allocator.Reset();
    m_Avatar = nullptr;
}

bool Avatar::RebuildHumanSkeletonIndex()
{
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull() || m_Avatar->m_Human->m_Skeleton.IsNull())
        return false;
    const Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    const uint32_t count = human.m_Count;
    // Equal counts mean the table is already there, which makes repeated calls cheap. With 25
    // human nodes and a stored count of 0, a table of 25 entries is built.
    if (count == 0 || count == m_Avatar->m_HumanSkeletonIndexCount)
        return false;
    int32_t* indices = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * count, alignof(int32_t)));
    if (indices == nullptr)
        return false;
    std::memset(indices, 0, sizeof(int32_t) * count);
    // Count and array change together, and only once the allocation has succeeded; a failure
    // leaves the previous pair intact.
    m_Avatar->m_HumanSkeletonIndexCount = count;
    m_Avatar->m_HumanSkeletonIndexArray = indices;
    if (m_Avatar->m_AvatarSkeleton.IsNull())
    {
        // Without an avatar skeleton no human node has a counterpart, which -1 marks.
        for (uint32_t i = 0; i < count; ++i)
            indices[i] = -1;
    }
    else
        MapSkeletonNodesById(indices, human, *m_Avatar->m_AvatarSkeleton);
    return true;
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    RebuildHumanSkeletonIndex();
}

void Avatar::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    ObjectLinkList::SendMessageToAll(m_Dependents, kOnDidModifyAvatar);
}

void Avatar::OnWillDestroy()
{
    // Sent before the base class tears down, while this object can still be queried.
    ObjectLinkList::SendMessageToAll(m_Dependents, kOnDidModifyAvatar);
    Super::OnWillDestroy();
}
