// Serialized form of transforms and the repair of their links after loading.
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Transform/TransformTransfer.h"

#include <cmath>
#include <cstring>

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Transform)

namespace
{
void LogError(const char* message, int32_t instanceID)
{
    // The message is passed as an argument, so a percent sign in it is not taken as a format.
    LogReport(kLogModeError, instanceID, "%s", message);
}

// Infinities and NaNs (all exponent bits set) become 0.
void ZeroIfNotFinite(float& value)
{
    // Copying the bytes avoids reading a float through an integer pointer. The mask ignores the
    // sign, so both infinities match.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if ((bits & 0x7F800000u) == 0x7F800000u)
        value = 0.0f;
}
} // namespace

// Returns true if a loop was found and cut. For A and B that name each other as parent, starting
// at A, both walkers meet at A; A becomes a root and B stays below it.
bool Transform::BreakParentCycle()
{
    // Floyd's walk: loaded data may name parents in a loop, which would make every walk to the root
    // run forever.
    Transform* slow = this;
    Transform* fast = this;
    for (;;)
    {
        // On a finite chain the fast walker reaches the root first, which proves there is no loop.
        if (fast->m_Father == nullptr || fast->m_Father->m_Father == nullptr)
            return false;
        fast = fast->m_Father->m_Father;
        slow = slow->m_Father;
        if (slow == fast)
            break;
    }
    // slow is on the loop; cut the loop at it.
    Transform* father = slow->m_Father;
    // The parent may not list slow at all, since loaded links can be one-sided.
    TransformComList::iterator entry = father->FindChildEntry(slow);
    if (entry != father->m_Children.end())
        father->m_Children.erase(entry);
    slow->m_Father = nullptr;
    LogError("CheckConsistency: Transform parents form a loop; detached the transform from its parent",
             slow->GetInstanceID());
    return true;
}

// Repairs the values first, then the upward links, then the child list. Where the two directions
// disagree, the child's m_Father decides.
void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                         &m_LocalScale.y,    &m_LocalScale.z};
    // Zero bad components before taking the length: a single NaN would make the length NaN and
    // throw away the whole rotation.
    for (float* value : values)
        ZeroIfNotFinite(*value);
    const Quaternionf& q = m_LocalRotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A rotation of (0, 0, 0, 2) becomes (0, 0, 0, 1). Near zero length there is no direction to
    // keep and dividing would blow up, so identity is used.
    if (length >= 0.00001f)
        m_LocalRotation = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    else
        m_LocalRotation = Quaternionf(0, 0, 0, 1);

    BreakParentCycle();

    // A parent that doesn't list this transform gets it as its last child.
    if (m_Father != nullptr && m_Father->FindChildEntry(this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);

    // No increment in the header: after an erase the next child has moved to index i and must be
    // checked there.
    for (int i = 0; i < static_cast<int>(m_Children.size());)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LogError("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            LogError("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        bool removed = false;
        // Going backwards, an erase shifts only entries already visited. The first entry stays, so
        // [A, B, A] becomes [A, B], with one log line however many copies go.
        for (int j = static_cast<int>(m_Children.size()) - 1; j > i; --j)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
        }
        if (removed)
            LogError("CheckConsistency: Transform child is linked multiple times to parent; removed "
                     "extraneous links "
                     "from parent",
                     child->GetInstanceID());
        ++i;
    }
}

// Hands the scene place, parent and children of surplus over to kept, and leaves surplus without
// links.
void Transform::MergeInto(Transform& surplus, Transform& kept)
{
    // Both trees give up their storage; it is rebuilt on next use. Loaded transforms have none yet, and
    // their parent links may still form a loop that only their own repair breaks: no walk to the root then.
    if (surplus.GetHierarchy() != nullptr)
        surplus.GetRoot()->DissolveTransformHierarchy();
    if (kept.GetHierarchy() != nullptr)
        kept.GetRoot()->DissolveTransformHierarchy();

    // Surplus's scene wins if kept is not listed or is listed elsewhere. Kept is added as a root
    // only if it has no parent.
    if (surplus.IsInSceneRootList() && (!kept.IsInSceneRootList() || kept.m_Scene != surplus.m_Scene))
    {
        PlimoScene* scene = surplus.m_Scene;
        SceneRootList::Remove(surplus);
        if (kept.m_Father == nullptr)
        {
            SceneRootList::Remove(kept);
            SceneRootList::Add(scene, kept);
        }
    }
    else if (surplus.IsInSceneRootList())
    {
        SceneRootList::Remove(surplus);
    }

    if (Transform* father = surplus.m_Father)
    {
        TransformComList::iterator entry = father->FindChildEntry(&surplus);
        // A kept transform without a parent takes over surplus's slot, which preserves the sibling
        // order. If it has a parent it stays there, and the slot is removed.
        if (kept.m_Father == nullptr && entry != father->m_Children.end())
        {
            *entry = &kept;
            kept.m_Father = father;
            // Kept has a parent now, so it must leave the root list, including an entry made just
            // above.
            if (kept.IsInSceneRootList())
                SceneRootList::Remove(kept);
        }
        else if (entry != father->m_Children.end())
        {
            father->m_Children.erase(entry);
        }
        surplus.m_Father = nullptr;
    }

    for (Transform* child : surplus.m_Children)
    {
        // Skips empty entries, kept itself, which can't be its own child, and children it already
        // lists, which would otherwise appear twice.
        if (child == nullptr || child == &kept || kept.FindChildEntry(child) != kept.m_Children.end())
            continue;
        kept.m_Children.push_back(child);
        child->m_Father = &kept;
    }
    // The children now belong to kept, so surplus must no longer list them.
    surplus.m_Children.clear();
}
