#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A flare asset by its stored field names: "m_Name", "m_FlareTexture" (a reference), "m_TextureLayout",
// "m_UseFog" and "m_Elements", each element {"m_ImageIndex", "m_Position", "m_Size", "m_Color" {"r", "g",
// "b", "a"}, "m_UseLightColor", "m_Rotate", "m_Zoom", "m_Fade"}; absent fields keep the defaults.
// Written through the engine's own transfer.
bool BuildFlareObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
