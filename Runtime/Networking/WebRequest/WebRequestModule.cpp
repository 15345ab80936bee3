/*
 * Forwards the module's start, per-frame and quit calls to the one manager that
 * PlimoWebRequestManager::Get() returns, and does nothing when it returns null.
 */
#include "Runtime/Networking/WebRequest/WebRequestModule.h"

#include "Runtime/Networking/WebRequest/PlimoWebRequestManager.h"

void InitializeWebRequestModule()
{
    if (PlimoWebRequestManager* manager = PlimoWebRequestManager::Get())
        manager->Initialize();
}

void CleanupWebRequestModule()
{
    if (PlimoWebRequestManager* manager = PlimoWebRequestManager::Get())
        manager->Shutdown();
}

void UpdateWebRequests()
{
    if (PlimoWebRequestManager* manager = PlimoWebRequestManager::Get())
        manager->Update();
}
