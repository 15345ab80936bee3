/*
 * Keeps the set of GUI elements as instance IDs, draws them in order of local z and finds the one
 * under a screen point. Adds and removes are queued; RenderGUILayer applies the queue before it
 * draws, while HitTestGUIElements reads the set as the last applied queue left it. Both look the
 * components up afresh on each call and reach drawing and rectangles through the function pointers
 * in s_Access. The registry has to be created first: until then requests are dropped, draws do
 * nothing and hit tests return null.
 */
#include "Runtime/RenderLoops/GUI/GUIElementRegistry.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <limits>

namespace
{
struct PendingChange
{
    bool add;
    int32_t instanceID;
};

// Ascending instance IDs; pending changes in request order.
struct GUIElementRegistry
{
    GUIElementRegistry() : elements(kMemRenderer), pending(kMemRenderer) {}
    dynamic_array<int32_t> elements;
    dynamic_array<PendingChange> pending;
};

GUIElementRegistry* s_Registry = nullptr;
GUIElementAccess s_Access;

void ApplyPendingChanges(GUIElementRegistry& registry)
{
    // Each change searches again, since the insert or erase before it can move the elements. With
    // {3, 7} stored, add 5, add 5 and remove 7 give {3, 5, 7}, then no change, then {3, 5}.
    for (const PendingChange& change : registry.pending)
    {
        int32_t* at = std::lower_bound(registry.elements.begin(), registry.elements.end(), change.instanceID);
        const bool present = at != registry.elements.end() && *at == change.instanceID;
        if (change.add && !present)
            registry.elements.insert(at, change.instanceID);
        else if (!change.add && present)
            registry.elements.erase(at);
    }
    registry.pending.clear();
}

// The element as a component of a game object with a transform, or null.
Component* ResolveElement(int32_t instanceID)
{
    // An ID can outlive its object; it then stays in the set and is skipped until its removal is
    // requested.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !object->Is<Component>())
        return nullptr;
    Component* component = static_cast<Component*>(object);
    return component->IsAttached() ? component : nullptr;
}

float LocalZ(Component& element)
{
    const Transform* transform = element.GetGameObject().QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool OnLayer(Component& element, uint32_t mask)
{
    // Masking the layer to 0..31 keeps the shift within the mask's 32 bits; layer 5 tests the bit
    // of value 32.
    return (mask & (1u << (element.GetGameObject().GetLayer() & 31u))) != 0;
}
} // namespace

void SetGUIElementAccess(const GUIElementAccess& access)
{
    s_Access = access;
}

const GUIElementAccess& GetGUIElementAccess()
{
    return s_Access;
}

void CreateGUIElementRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = PLIMO_NEW(GUIElementRegistry, kMemRenderer)();
}

void DestroyGUIElementRegistry()
{
    PLIMO_DELETE(s_Registry, kMemRenderer);
    s_Registry = nullptr;
}

void RequestGUIElementAdd(int32_t instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({true, instanceID});
}

void RequestGUIElementRemove(int32_t instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({false, instanceID});
}

void RenderGUILayer(uint32_t cullingMask, ShaderPassContext& passContext, const Rectf& cameraPixelRect)
{
    if (s_Registry == nullptr)
        return;
    // Comes before the early return below, so the queue is emptied even when no draw function is
    // set.
    ApplyPendingChanges(*s_Registry);
    if (s_Registry->elements.empty() || s_Access.draw == nullptr)
        return;
    struct Sorted
    {
        Component* element;
        float z;
    };
    dynamic_array<Sorted> sorted(kMemTempAlloc);
    for (int32_t id : s_Registry->elements)
        if (Component* element = ResolveElement(id))
            sorted.push_back({element, LocalZ(*element)});
    // Ascending z draws the highest element last, over the others, which agrees with the hit
    // test's preference for the highest z.
    std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) { return a.z < b.z; });
    GfxDevice& device = CurrentGfxDevice();
    // The state found here is put back after the loop, so drawing the GUI does not alter later
    // rendering.
    const bool sRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (const Sorted& entry : sorted)
        if (OnLayer(*entry.element, cullingMask))
            s_Access.draw(*entry.element, cameraPixelRect, passContext);
    device.SetSRGBWrite(sRGB);
}

Object* HitTestGUIElements(uint32_t cullingMask, const Rectf& cameraPixelRect, float screenX, float screenY)
{
    if (s_Registry == nullptr || s_Access.screenRect == nullptr)
        return nullptr;
    const uint32_t mask = cullingMask & ~(1u << 2);
    Component* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t id : s_Registry->elements)
    {
        Component* element = ResolveElement(id);
        if (element == nullptr || !OnLayer(*element, mask))
            continue;
        const Rectf rect = s_Access.screenRect(*element, cameraPixelRect);
        // The far edges are excluded: a rectangle at 10 with width 20 holds 10 but not 30, so
        // neighbours sharing an edge do not both match.
        if (!(screenX >= rect.x && screenX < rect.x + rect.width && screenY >= rect.y && screenY < rect.y + rect.height))
            continue;
        const float z = LocalZ(*element);
        // IDs come in ascending order and a later element must be strictly higher, so a tie keeps
        // the earlier one.
        if (z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
