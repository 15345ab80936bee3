#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// An audio source from the engine's defaults with the description's overrides, by the stored field names:
// "m_GameObject", "m_Enabled", the settings ("m_audioClip", "m_PlayOnAwake", "MinDistance", ...) and the
// four curves ("panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 1, "inSlope": 0, "outSlope": 0}],
// "m_PreInfinity": 2, "m_PostInfinity": 2}). Written through the engine's own transfer (version 4).
bool BuildAudioSourceObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
