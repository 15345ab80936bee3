#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// The components and assets that level-of-detail trees are made of, from their readable descriptions by
// their own field names:
//   "billboardAsset": "m_Name", "width", "height", "bottom", "imageTexCoords" ([{x, y, z, w}]),
//                     "vertices" ([{x, y}]), "indices", "material" (a reference)
//   "billboardRenderer": "m_GameObject" and the renderer's fields ("m_Enabled", "m_CastShadows", ...),
//                     "m_Billboard"
//   "windAsset": "m_Name", "m_Words", "m_Options", "m_GustsEnabled"
//   "windZone": "m_GameObject", "m_Enabled", "m_Mode", "m_Radius", "m_WindMain", "m_WindTurbulence",
//                     "m_WindPulseMagnitude", "m_WindPulseFrequency"
//   "windReceiver": "m_GameObject", "m_WindAsset"
// Fields left out keep the class's defaults.
bool BuildBillboardAssetObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
bool BuildBillboardRendererObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
bool BuildWindAssetObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
bool BuildWindZoneObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
bool BuildWindReceiverObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
