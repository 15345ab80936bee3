/*
 * Lays out a rectangle from anchors, pivot and size relative to the parent's rectangle, and keeps
 * the transform's local position in step with it. Setters store a layout value and call
 * UpdateRect, which recomputes this rectangle and, if it changed, goes on to the children.
 * Position changes made elsewhere arrive as a message and are turned back into an anchored
 * position. The rectangle is cached and recomputed on demand while m_RectDirty is set. The binding
 * at the end exposes the local z position to animation curves.
 */
#include "Runtime/SceneGraph/Transform/RectTransform.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/SceneGraph/Transform/TransformTransfer.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstring>

PLIMO_REGISTER_CLASS(RectTransform, 224, .classNamespace = "UI", .flags1 = 1,
                     .initializer = &RectTransform::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

namespace
{
const char kLocalPositionZ[] = "m_LocalPosition.z";
constexpr int32_t kSetterULPDistance = 10;
// Load modes that neither notify nor ask scripts to reapply driven values.
constexpr int kQuietPostLoadModes = 0x0D;

uint32_t LocalPositionZCRC()
{
    // The minus one leaves out the terminating zero, so the CRC covers only the characters.
    return CRC32End(CRC32Update(CRC32Begin(), kLocalPositionZ, sizeof(kLocalPositionZ) - 1));
}

void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->HandleTransformChanged(static_cast<uint32_t>(data.GetInt()));
}

bool EqualULP(float a, float b, int32_t maxDistance)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof(ia));
    std::memcpy(&ib, &b, sizeof(ib));
    if ((ia < 0) != (ib < 0))
        return a == b;
    const int64_t distance = static_cast<int64_t>(ia) - static_cast<int64_t>(ib);
    return (distance < 0 ? -distance : distance) <= maxDistance;
}

// The comparison is exact, so a rectangle that holds a NaN counts as changed every time.
bool SameRect(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

bool ApproximatelyEqualULP(const Vector2f& a, const Vector2f& b, int32_t maxDistance)
{
    return EqualULP(a.x, b.x, maxDistance) && EqualULP(a.y, b.y, maxDistance);
}

void RectTransform::InitializeClass()
{
    RegisterFieldNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnTransformChanged,
                                              &OnTransformChangedHandler);
}

RectTransform::RectTransform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect(0, 0, 0, 0), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0, 0), m_SizeDelta(100, 100), m_Pivot(0.5f, 0.5f), m_RectDirty(1)
{
}

RectTransform::~RectTransform() = default;

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
    // The cached rectangle isn't transferred, so after a read it no longer fits the values just
    // loaded.
    if (transfer.IsReading())
        m_RectDirty = 1;
}

void RectTransform::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // 0x0D has bits 1, 4 and 8 set, and any one of them in the mode makes the load quiet. Modes 0
    // and 2 are loud.
    const bool loud = (mode & kQuietPostLoadModes) == 0;
    UpdateRect(loud);
    if (loud)
        SendReapplyDrivenProperties();
}

void RectTransform::ResetDefaults()
{
    Super::ResetDefaults();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0, 0);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
}

// Unlike ResetDefaults, this neither runs the base class reset nor sets m_AnchoredPosition itself.
void RectTransform::ResetLayout()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
    ResetFromContext();
}

void RectTransform::Deactivate(int mode)
{
    // Only mode 1 tells the subtree of the removal; the request to reapply driven values goes out
    // in every mode.
    if (mode == 1)
    {
        MessageData data;
        SendMessageToSubtree(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

// Needs a parent of exactly this class. Under any other parent, or none, the zero rectangle
// cancels the anchors and the size is just m_SizeDelta. GetRect may first bring the parent up to
// date, and through it the parents above.
Rectf RectTransform::ParentRect()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->GetTypeRecord() != GetClassTypeRecord())
        return Rectf(0, 0, 0, 0);
    return static_cast<RectTransform*>(parent)->GetRect();
}

const Rectf& RectTransform::GetRect()
{
    if (m_RectDirty)
        UpdateRect(false);
    return m_Rect;
}

// m_SizeDelta is added to the distance between the anchors. Take a parent at x -100 with width
// 200, anchors 0 and 1, size delta -20, pivot 0.5 and anchored x 0: x is -100 + 10 = -90 and the
// width is 100 + 100 - 20 = 180, a margin of 10 on each side.
Rectf RectTransform::GetRectInParentSpace()
{
    const Rectf p = ParentRect();
    const float minX = p.x + p.width * m_AnchorMin.x;
    const float minY = p.y + p.height * m_AnchorMin.y;
    Rectf r;
    r.x = minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    r.y = minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    r.width = (p.x + p.width * m_AnchorMax.x) - minX + m_SizeDelta.x;
    r.height = (p.y + p.height * m_AnchorMax.y) - minY + m_SizeDelta.y;
    return r;
}

// Gives the pivot's place inside that rectangle, in the example -90 + 180 * 0.5 = 0. The z value
// isn't laid out and passes through.
Vector3f RectTransform::GetLocalPositionFromAnchors()
{
    const Rectf r = GetRectInParentSpace();
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

// Returns bit 1 if the local position moved and bit 2 if the cached rectangle changed. It sends
// nothing; UpdateRect decides that from the bits.
uint32_t RectTransform::RecalculateRect()
{
    uint32_t bits = 0;
    const Vector3f p = GetLocalPositionFromAnchors();
    const Vector3f current = GetLocalPosition();
    if (!(p.x == current.x) || !(p.y == current.y) || !(p.z == current.z))
    {
        SetLocalPositionWithoutNotification(p);
        bits |= 1;
    }
    const Rectf r = GetRectInParentSpace();
    // The cache is relative to the pivot, so the example gives x -90 and width 180 wherever the
    // rectangle lies. A plain move therefore sets only bit 1 and causes no work for the children.
    const Rectf cache(-r.width * m_Pivot.x, -r.height * m_Pivot.y, r.width, r.height);
    if (!SameRect(cache, m_Rect))
    {
        m_Rect = cache;
        bits |= 2;
    }
    m_RectDirty = 0;
    return bits;
}

// With a rectangle given, it is stored as it is and no layout is computed; without one, the layout
// is computed from the anchors. Either way an unchanged rectangle ends the update.
void RectTransform::UpdateRect(bool notify, const Rectf* rect)
{
    if (rect != nullptr)
    {
        if (SameRect(*rect, m_Rect))
            return;
        m_Rect = *rect;
    }
    else
    {
        const uint32_t bits = RecalculateRect();
        // The loaded flag makes HandleTransformChanged ignore this message. Without it, the
        // position just derived from the anchors would be fed back into them.
        if ((bits & 1) != 0 && notify)
            SendTransformChanged(kTransformPositionChanged | kTransformLoaded);
        if ((bits & 2) == 0)
            return;
    }
    // Only direct children of exactly this class are updated, so a plain Transform in between
    // stops the pass. Children finish first, so their size messages go out before this one's.
    for (Transform* child : GetChildren())
    {
        if (child != nullptr && child->GetTypeRecord() == GetClassTypeRecord())
            static_cast<RectTransform*>(child)->UpdateRect(notify);
    }
    if (notify && IsAttached())
    {
        MessageData data;
        SendMessageToGameObject(kOnRectTransformDimensionsChange, data);
    }
}

void RectTransform::HandleTransformChanged(uint32_t flags)
{
    // A new parent means a new reference rectangle, so the anchored position is kept and the
    // layout is computed afresh.
    if ((flags & kTransformParentChanged) != 0)
    {
        UpdateRect(true);
        return;
    }
    // Goes on only if the position changed and neither the loaded nor the children flag is set.
    if ((flags & (kTransformPositionChanged | kTransformLoaded | kTransformChildrenChanged)) !=
        kTransformPositionChanged)
        return;
    const Vector3f a = GetLocalPosition();
    const Rectf r = GetRectInParentSpace();
    // Adds the gap between the actual position and the one the anchors give. If the anchors give x
    // 0, the transform was moved to 25 and the anchored x was 10, the new value is 35, which leads
    // back to 25.
    const Vector2f anchored(a.x + m_AnchoredPosition.x - (r.x + r.width * m_Pivot.x),
                            a.y + m_AnchoredPosition.y - (r.y + r.height * m_Pivot.y));
    if ((flags & kTransformKeepRect) != 0)
        SetAnchoredPositionWithoutNotification(anchored);
    else
        SetAnchoredPosition(anchored);
}

// This and the setters below drop a value within kSetterULPDistance of the stored one. Since the
// stored value stays as it was, small steps add up and are taken once they pass the limit
// together.
void RectTransform::SetAnchorMin(const Vector2f& value)
{
    if (ApproximatelyEqualULP(value, m_AnchorMin, kSetterULPDistance))
        return;
    m_AnchorMin = value;
    UpdateRect(true);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    if (ApproximatelyEqualULP(value, m_AnchorMax, kSetterULPDistance))
        return;
    m_AnchorMax = value;
    UpdateRect(true);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    if (ApproximatelyEqualULP(value, m_AnchoredPosition, kSetterULPDistance))
        return;
    m_AnchoredPosition = value;
    UpdateRect(true);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    if (ApproximatelyEqualULP(value, m_SizeDelta, kSetterULPDistance))
        return;
    m_SizeDelta = value;
    UpdateRect(true);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    if (ApproximatelyEqualULP(value, m_Pivot, kSetterULPDistance))
        return;
    m_Pivot = value;
    UpdateRect(true);
}

void RectTransform::GetWorldPositionAndSize(Vector3f& position, float& width, float& height)
{
    // Comes before GetPosition, because recomputing the rectangle may also move the transform.
    if (m_RectDirty)
        UpdateRect(false);
    position = GetPosition();
    width = m_Rect.width;
    height = m_Rect.height;
}

// Call it after a change such as a new parent, with the values to keep. Size is corrected first,
// then position.
void RectTransform::RestoreWorldPositionAndSize(const Vector3f& position, float width, float height,
                                                bool notify)
{
    const Rectf r = GetRectInParentSpace();
    // Width follows m_SizeDelta one for one: if it is 180 and should be 200, a size delta of -20
    // becomes 0.
    m_SizeDelta.x += width - r.width;
    m_SizeDelta.y += height - r.height;
    // Puts the transform where its anchors place it now, so the gap measured next starts from
    // there.
    RecalculateRect();
    const Vector3f c = GetPosition();
    const Transform* reference = GetParent() != nullptr ? GetParent() : this;
    TransformRef node = const_cast<Transform*>(reference)->GetTransformAccess();
    const Matrix3x4f m = TransformHierarchy::CalculateWorldToLocalMatrix(*node.hierarchy, node.index);
    const Vector3f d(position.x - c.x, position.y - c.y, position.z - c.z);
    // d is a difference between two points, so only the rotation and scale part of the matrix
    // applies, not its translation. Under a parent scaled by 2, a world gap of 10 adds 5.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateRect(notify);
}

// The binding.

float RectTransformPropertyBinding::ReadValue(const BoundCurve& bound) const
{
    RectTransform* target = ObjectCast<RectTransform>(bound.targetObject);
    return target != nullptr ? target->GetLocalPosition().z : 0.0f;
}

void RectTransformPropertyBinding::WriteValue(const BoundCurve& bound, float value) const
{
    RectTransform* target = ObjectCast<RectTransform>(bound.targetObject);
    if (target == nullptr)
        return;
    const Vector3f p = target->GetLocalPosition();
    // An unchanged value skips PostLoad and the layout work behind it.
    if (p.z == value)
        return;
    // Set quietly, with PostLoad then running the layout update. The new z survives that update
    // because the layout takes z from the current local position.
    target->SetLocalPositionWithoutNotification(Vector3f(p.x, p.y, value));
    target->PostLoad(kPostLoadAnimated);
}

bool RectTransformPropertyBinding::MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                                                  GenericBinding& out) const
{
    // The property is a single float, so reference curves are refused. On a refusal, out is left
    // untouched.
    if (isReferenceCurve || std::strcmp(attribute.c_str(), kLocalPositionZ) != 0)
        return false;
    out.attribute = LocalPositionZCRC();
    return true;
}

const TypeRecord* RectTransformPropertyBinding::ResolveValueType(Object*, const GenericBinding& binding) const
{
    // A stored binding carries only the CRC, so it is compared with the same function that
    // MatchAttribute used to fill it.
    if (binding.attribute != LocalPositionZCRC())
        return nullptr;
    TypeRegistry* registry = GetTypeRegistryIfExists();
    return registry != nullptr ? registry->FindTypeByName("float") : nullptr;
}

core::string RectTransformPropertyBinding::PathForAttributeName(const char* attribute) const
{
    return core::string(attribute != nullptr && std::strcmp(attribute, kLocalPositionZ) == 0 ? kLocalPositionZ
                                                                                             : "",
                        kMemString);
}

core::string RectTransformPropertyBinding::BoundPropertyPath() const
{
    return core::string(kLocalPositionZ, kMemString);
}
