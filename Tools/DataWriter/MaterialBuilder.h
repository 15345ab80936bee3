#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A material from its readable description, by the material's own field names:
// {
//   "m_Name": "...", "m_Shader": {"fileID": 0, "pathID": 5}, "m_ShaderKeywords": "A  B",
//   "m_LightmapFlags": 4, "m_EnableInstancingVariants": false, "m_DoubleSidedGI": false,
//   "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [],
//   "m_SavedProperties": {
//     "m_TexEnvs": {"_MainTex": {"m_Texture": {"fileID": 0, "pathID": 4}, "m_Scale": {"x": 1, "y": 1},
//                                "m_Offset": {"x": 0, "y": 0}}},
//     "m_Floats": {"_Glossiness": 0.5}, "m_Colors": {"_Color": {"r": 1, "g": 1, "b": 1, "a": 1}}
//   }
// }
// The values are written as described (no shader is at hand to add its defaults); the object's layout
// and bytes are the engine's own.
bool BuildMaterialObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
