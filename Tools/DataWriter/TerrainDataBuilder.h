#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// Terrain data from its readable description, by the asset's own field names ("m_Name",
// "m_SplatDatabase", "m_DetailDatabase" with the tree prototypes and instances, "m_Heightmap" with
// "m_Levels" and "m_Scale"). "heights" makes the samples for the level count and computes their tables:
// {"formula": {"constant": c, "x": a, "z": b}} gives the normalised height c + a u + b v at u, v in 0..1,
// {"hex": "..."} gives the samples as 16-bit values, four hex digits each, in stored order. Without it
// the heightmap is written as described, damage and all.
bool BuildTerrainDataObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
