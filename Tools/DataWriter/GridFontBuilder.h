#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// A BitmapFont component's "gridFont" object (Generators/GridFontGenerator.h): sets the values of the
// component's "gridColumns", "gridRows", "firstCharCode", "defaultAdvance" and "advances" fields (the
// last added when its layout is not described) and makes the font's texture as a second object.
bool BuildGridFontObjects(const rapidjson::Value& description, DescribedObject& behaviour, DescribedObject& texture,
                          std::string& error);
