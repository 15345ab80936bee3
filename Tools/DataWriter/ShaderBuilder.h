#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A shader object from its readable description:
// {
//   "parsedForm": { the stored description: "m_Name", "m_PropInfo", "m_SubShaders", ... by field name;
//                   a pass may add "glsl": the whole pass text as one string or a list of lines },
//   "platform": 9, "gpuProgramType": 4                         optional; these are the defaults
// }
// Every pass text becomes one program variant of the pass's vertex slot (with an empty one in the
// fragment slot), its code in the program blob of the platform, compressed as one LZ4 block. The object's
// layout and bytes are the engine's own.
bool BuildShaderObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
