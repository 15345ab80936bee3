#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A particle system component from the engine's defaults with the description's overrides, by the stored
// field names: "m_GameObject" and "m_Enabled", the main settings ("lengthInSec", "randomSeed",
// "autoRandomSeed", ...) and one object per module ("EmissionModule": {"m_BurstCount": 1, "m_Bursts":
// [...]}). Written through the engine's own transfer, so the stored form always matches the engine's.
bool BuildParticleSystemObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
