/*
 * Holds the single event queue, created by the runtime's initialisation or by the first
 * GetGUIEventManager call, whichever comes first.
 */
#include "Runtime/PlayerLoop/IMGUI/GUIEventManager.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
GUIEventManager* s_EventManager = nullptr;

void CreateGUIEventManager(void*)
{
    if (s_EventManager == nullptr)
        s_EventManager = PLIMO_NEW(GUIEventManager, kMemEditorGui)();
}

void DestroyGUIEventManager(void*)
{
    PLIMO_DELETE(s_EventManager, kMemEditorGui);
    s_EventManager = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_GUIEventManagerLife(&CreateGUIEventManager, &DestroyGUIEventManager);
} // namespace

// Searches from the back, where Push adds. The pointer leads into the queue, so it must not be
// kept across EraseAt or Clear.
InputEvent* GUIEventManager::FindLastForDisplay(int32_t display)
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    {
        if (it->displayIndex == display)
            return &*it;
    }
    return nullptr;
}

GUIEventManager& GetGUIEventManager()
{
    CreateGUIEventManager(nullptr);
    return *s_EventManager;
}
