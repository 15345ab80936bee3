#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"

// The graphics and quality settings are loaded at start-up before their subsystem exists: until it
// arrives each is a plain global manager that reads none of its fields.
class GraphicsSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

class QualitySettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};
