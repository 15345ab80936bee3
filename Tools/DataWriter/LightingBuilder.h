#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A light-probe asset from its readable description, by the asset's own field names ("m_Name", "m_Data"
// with "m_Tetrahedralization" {"m_Tetrahedra", "m_HullRays"}, "m_ProbeSets", "m_Positions" and
// "m_NonTetrahedralizedProbeSetIndexMap", then "m_BakedCoefficients" and "m_BakedLightOcclusion"). A cell
// is {"indices[0]": .., "neighbors[0]": .., "matrix": {"e00": ..}}; coefficients are {"sh[ 0]": ..}.
bool BuildLightProbesObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);

// A scene's lightmap settings by their field names ("m_Lightmaps" of {"m_Lightmap", "m_DirLightmap",
// "m_ShadowMask"} references, "m_LightProbes", "m_LightmapsMode", "m_GISettings", "m_UseShadowmask",
// "m_EnlightenSceneMapping").
bool BuildLightmapSettingsObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);

// A probe volume by its field names ("m_GameObject", "m_Enabled", "m_BoundingMode", "m_ResolutionMode",
// "m_RefreshMode", "m_CustomResolutionX", "m_CustomResolutionY", "m_CustomResolutionZ", "m_Density",
// "m_CustomSize", "m_CustomOrigin", "m_SamplesOnCorners"); fields left out keep the class's defaults.
bool BuildLightProbeVolumeObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
