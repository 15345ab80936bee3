#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A font from its readable description, by the font's own field names ("m_Name", "m_FontSize",
// "m_ConvertCase", "m_FontNames", "m_DefaultMaterial", "m_Texture", ...); "fontDataFile" names an input
// file given on the command line whose bytes become "m_FontData".
bool BuildFontObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);

// Input files by name, as "name=path" arguments after the description and the output give them.
void SetDataWriterInputFile(const std::string& name, const std::string& path);
// Forgets the named input file (tests that gave one).
void ForgetDataWriterInputFile(const std::string& name);
// The path of the named input file; false when none was given.
bool FindDataWriterInputFile(const std::string& name, std::string& path);
