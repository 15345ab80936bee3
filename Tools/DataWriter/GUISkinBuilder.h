#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// The GUI skin asset: a script object of class GUISkin with its twenty styles, from a readable description
// that names only what differs from a fresh style:
// {
//   "m_Name": "GameSkin", "m_Script": {"fileID": 0, "pathID": 10999}, "m_Font": {"fileID": 0, "pathID": 0},
//   "styles": {"box": {"m_Padding": {"m_Left": 4}, "m_Normal": {"m_TextColor": {"r": 1, "g": 1, "b": 1, "a": 1}}},
//              "button": {...}, ...}
// }
// Style keys are the skin's style names ("box" ... "scrollview"); a style left out keeps the fresh values.
// The object's fields are laid out as the script serialization stores the class.
bool BuildGUISkinObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
