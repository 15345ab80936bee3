#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// Procedural materials, their texture outputs and the packages they link from, each from its readable
// description by the class's own field names, and laid out as the engine stores them:
//   "substanceArchive": {"m_Name": "...", "m_Assembly": [bytes of the graph]}
//   "proceduralTexture": {"m_Name": "...", "m_SubstanceMaterial": {"fileID": 0, "pathID": 3},
//       "m_SubstanceTextureUID": n, "Type": 0, "Format": 0, "m_Mipmaps": 1, "m_BakedData": [bytes],
//       "m_BakedParameters": {...}, "m_TextureParameters": {...}, ...}
//   "proceduralMaterial": {"m_Name": "...", "m_Shader": {...}, "m_Width": 8, "m_Height": 8,
//       "m_Textures": [{"fileID": 0, "pathID": 4}], "m_LoadingBehavior": 1,
//       "m_SubstancePackage": {"fileID": 0, "pathID": 2}, "m_Inputs": [{"name": "...", ...}],
//       "m_PrototypeName": "...", ...}
// Fields left out keep the class's defaults.
bool BuildSubstanceArchiveObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
bool BuildProceduralTextureObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
bool BuildProceduralMaterialObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
