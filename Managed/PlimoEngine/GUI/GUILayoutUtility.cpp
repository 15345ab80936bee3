#include "Managed/PlimoEngine/GUI/GUILayoutUtility.h"

#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/NativeRecordOwner.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Rect.h"

#include <algorithm>

using brenic::Ref;
using PlimoEngine::GUILayoutGroup;
using PlimoEngine::GUILayoutUtility;
using PlimoEngine::GUIStyle;
using PlimoEngine::ClampLayoutSize;
using PlimoEngine::LayoutCache;
using PlimoEngine::Rect;

Ref<GUILayoutUtility::CacheMap> GUILayoutUtility::s_StoredLayouts;
Ref<GUILayoutUtility::CacheMap> GUILayoutUtility::s_StoredWindows;
Ref<LayoutCache> GUILayoutUtility::current;
Rect GUILayoutUtility::kDummyRect = {0.0f, 0.0f, 1.0f, 1.0f};
Ref<GUIStyle> GUILayoutUtility::s_SpaceStyle;

namespace
{
constexpr int32_t kLayoutEvent = 8;

float PixelsPerPoint()
{
    return PLIMO_ICALL("PlimoEngine.GUIUtility::Internal_GetPixelsPerPoint()", float (*)())();
}

// A new group for the layout pass. The cache's own group from the last layout pass is emptied and set
// up again as new in its place: every layout pass rebuilds each tree, and allocating them anew made
// every GUI frame feed the collector.
Ref<GUILayoutGroup> RenewGroup(Ref<GUILayoutGroup> previous)
{
    if (!previous || previous->GetClass() != brenic::ClassOf<GUILayoutGroup>())
        return GUILayoutGroup::New();
    previous->Ctor();
    return previous;
}

// A fresh tree for the layout pass, shared by the cache and the current selection.
void StartTree(Ref<LayoutCache> cache, Ref<GUILayoutGroup> topLevel)
{
    Ref<LayoutCache> current = GUILayoutUtility::current;
    cache->topLevel = current->topLevel = topLevel;
    current->layoutGroups->Clear();
    current->layoutGroups->Push(Ref<System::Object>::FromObject(topLevel.GetObject()));
    cache->windows = current->windows = RenewGroup(cache->windows);
}

// Recent selections by ID: every GUI pass selects its owner's cache at its end, and layout passes at
// their start too. An entry holds while its map is unchanged.
struct RecentSelection
{
    Ref<GUILayoutUtility::CacheMap> store;
    int32_t version;
    int32_t instanceID;
    Ref<LayoutCache> cache;
};
constexpr int kRecentSelectionBits = 6;
RecentSelection s_RecentSelections[1 << kRecentSelectionBits];

RecentSelection& RecentSelectionFor(int32_t instanceID)
{
    return s_RecentSelections[(static_cast<uint32_t>(instanceID) * 2654435761u) >> (32 - kRecentSelectionBits)];
}

void SelectCache(Ref<LayoutCache> cache)
{
    Ref<LayoutCache> current = GUILayoutUtility::current;
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
}
} // namespace

void LayoutCache::Ctor()
{
    topLevel = GUILayoutGroup::New();
    layoutGroups = brenic::New<System::Collections::Stack>();
    windows = GUILayoutGroup::New();
    layoutGroups->Push(Ref<System::Object>::FromObject(topLevel.GetObject()));
}

Ref<LayoutCache> LayoutCache::New()
{
    Ref<LayoutCache> cache = PlimoEngine::NewUnconstructed<LayoutCache>();
    cache->Ctor();
    return cache;
}

void GUILayoutUtility::Cctor()
{
    s_StoredLayouts = brenic::New<CacheMap>();
    s_StoredWindows = brenic::New<CacheMap>();
    current = LayoutCache::New();
    s_SpaceStyle = nullptr;
    brenic::RegisterStaticRootRelease(
        []
        {
            s_StoredLayouts = nullptr;
            s_StoredWindows = nullptr;
            for (RecentSelection& recent : s_RecentSelections)
                recent = RecentSelection{};
            current = nullptr;
            s_SpaceStyle = nullptr;
        });
}

Ref<LayoutCache> GUILayoutUtility::SelectIDList(int32_t instanceID, bool isWindow)
{
    MathSupport::EnsureInitialized<GUILayoutUtility>();
    Ref<CacheMap> store = isWindow ? s_StoredWindows : s_StoredLayouts;
    RecentSelection& recent = RecentSelectionFor(instanceID);
    Ref<LayoutCache> cache = nullptr;
    if (recent.cache && recent.store == store && recent.instanceID == instanceID && recent.version == store->_version)
        cache = recent.cache;
    else
    {
        if (!store->TryGetValue(instanceID, cache))
        {
            cache = LayoutCache::New();
            store->set_Item(instanceID, cache);
        }
        recent = RecentSelection{store, store->_version, instanceID, cache};
    }
    SelectCache(cache);
    return cache;
}

void GUILayoutUtility::Begin(int32_t instanceID)
{
    Ref<LayoutCache> cache = SelectIDList(instanceID, false);
    if (Event::get_current()->get_type() == kLayoutEvent)
        StartTree(cache, RenewGroup(cache->topLevel));
}

void GUILayoutUtility::BeginWindow(int32_t windowID, Ref<GUIStyle> style, Ref<GUILayoutOptionArray> options)
{
    Ref<LayoutCache> cache = SelectIDList(windowID, true);
    if (Event::get_current()->get_type() == kLayoutEvent)
    {
        Ref<GUILayoutGroup> topLevel = RenewGroup(cache->topLevel);
        topLevel->set_style(style);
        topLevel->windowID = windowID;
        if (options)
            topLevel->ApplyOptions(options);
        StartTree(cache, topLevel);
    }
}

void GUILayoutUtility::Layout()
{
    MathSupport::EnsureInitialized<GUILayoutUtility>();
    Ref<GUILayoutGroup> topLevel = current->topLevel;
    if (topLevel->windowID == -1)
    {
        topLevel->CalcWidth();
        topLevel->SetHorizontal(
            0.0f, std::min(static_cast<float>(Screen::get_width()) / PixelsPerPoint(), topLevel->maxWidth));
        topLevel->CalcHeight();
        topLevel->SetVertical(
            0.0f, std::min(static_cast<float>(Screen::get_height()) / PixelsPerPoint(), topLevel->maxHeight));
    }
    else
        LayoutSingleGroup(topLevel);
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFullScreen()
{
    MathSupport::EnsureInitialized<GUILayoutUtility>();
    Ref<GUILayoutGroup> topLevel = current->topLevel;
    topLevel->CalcWidth();
    topLevel->SetHorizontal(0.0f, static_cast<float>(Screen::get_width()) / PixelsPerPoint());
    topLevel->CalcHeight();
    topLevel->SetVertical(0.0f, static_cast<float>(Screen::get_height()) / PixelsPerPoint());
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFreeGroup(Ref<GUILayoutGroup> toplevel)
{
    const int32_t count = toplevel->entries->get_Count();
    for (int32_t i = 0; i < count; ++i)
        LayoutSingleGroup(brenic::CastClass<GUILayoutGroup>(toplevel->entries->get_Item(i)));
    toplevel->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(Ref<GUILayoutGroup> i)
{
    if (!i->isWindow)
    {
        const float minWidth = i->minWidth;
        const float maxWidth = i->maxWidth;
        i->CalcWidth();
        i->SetHorizontal(i->rect.x, ClampLayoutSize(i->maxWidth, minWidth, maxWidth));
        const float minHeight = i->minHeight;
        const float maxHeight = i->maxHeight;
        i->CalcHeight();
        i->SetVertical(i->rect.y, ClampLayoutSize(i->maxHeight, minHeight, maxHeight));
        return;
    }
    i->CalcWidth();
    const Rect r = Internal_GetWindowRect(i->windowID);
    i->SetHorizontal(r.x, ClampLayoutSize(r.width, i->minWidth, i->maxWidth));
    i->CalcHeight();
    i->SetVertical(r.y, ClampLayoutSize(r.height, i->minHeight, i->maxHeight));
    Internal_MoveWindow(i->windowID, i->rect);
}

Ref<GUIStyle> GUILayoutUtility::get_spaceStyle()
{
    MathSupport::EnsureInitialized<GUILayoutUtility>();
    if (!s_SpaceStyle)
        s_SpaceStyle = GUIStyle::New();
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    Rectf r(0.0f, 0.0f, 0.0f, 0.0f);
    PLIMO_ICALL("PlimoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,PlimoEngine.Rect&)",
                void (*)(int32_t, Rectf*))(windowID, &r);
    return Rect{r.x, r.y, r.width, r.height};
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect r)
{
    Rectf engineRect(r.x, r.y, r.width, r.height);
    PLIMO_ICALL("PlimoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,PlimoEngine.Rect&)",
                void (*)(int32_t, Rectf*))(windowID, &engineRect);
}

void GUILayoutUtility::CleanupRoots()
{
    s_SpaceStyle = nullptr;
}

PLIMO_DESCRIBE(LayoutCache, kPlimoEngineImage, "PlimoEngine", "LayoutCache")
{
    d.Field("topLevel", &LayoutCache::topLevel);
    d.Field("layoutGroups", &LayoutCache::layoutGroups);
    d.Field("windows", &LayoutCache::windows);
}

PLIMO_DESCRIBE(GUILayoutUtility, kPlimoEngineImage, "PlimoEngine", "GUILayoutUtility")
{
    d.StaticField("s_StoredLayouts", &GUILayoutUtility::s_StoredLayouts);
    d.StaticField("s_StoredWindows", &GUILayoutUtility::s_StoredWindows);
    d.StaticField("current", &GUILayoutUtility::current);
    d.StaticField("kDummyRect", &GUILayoutUtility::kDummyRect);
    d.StaticField("s_SpaceStyle", &GUILayoutUtility::s_SpaceStyle);
    d.Method("SelectIDList", &GUILayoutUtility::SelectIDList);
    d.Method("Begin", &GUILayoutUtility::Begin);
    d.Method("BeginWindow", &GUILayoutUtility::BeginWindow);
    d.Method("Layout", &GUILayoutUtility::Layout);
    d.Method("LayoutFullScreen", &GUILayoutUtility::LayoutFullScreen);
    d.Method("LayoutFreeGroup", &GUILayoutUtility::LayoutFreeGroup);
    d.Method("LayoutSingleGroup", &GUILayoutUtility::LayoutSingleGroup);
    d.Method("get_spaceStyle", &GUILayoutUtility::get_spaceStyle);
}
