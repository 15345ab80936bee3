#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"

// The graphics settings are loaded at start-up before their subsystem exists: until it arrives they are
// a plain global manager that reads none of its fields.
class GraphicsSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

// The render settings' class post-initialisation, run at graphics start-up while their class is still to
// come: makes the built-in textures once a device exists.
void RenderSettingsPostInitialize();
