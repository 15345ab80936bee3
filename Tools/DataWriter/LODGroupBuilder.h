#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A level-of-detail group from its readable description, by the group's own field names
// ("m_GameObject", "m_LocalReferencePoint", "m_Size", "m_FadeMode", "m_AnimateCrossFading", and "m_LODs",
// each {"m_ScreenRelativeHeight", "m_FadeTransitionWidth", "m_Renderers": [references]}).
bool BuildLODGroupObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
