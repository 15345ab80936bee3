#pragma once

#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/SoundBuilder.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Utilities/GUID.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

// A serialized file described in JSON:
// {
//   "engineVersion": "...",                        optional; the build's own by default
//   "externals": [ {"path": "sharedassets0.assets", "guid": [0, 0, 0, 0], "type": 0} ],
//   "objects": [ {"localIdentifier": 1, "classID": 31001, "className": "SampleAsset", "version": 1,
//                 "fields": [ <field>, ... ]} ]
//   an object may instead be built from a record ("shader", "mesh", "texture", "sound", ...; see the builders); a
//   "sound" also appends its samples to a resource file written beside the serialized file, and a
//   component's "gridFont" (GridFontBuilder.h) fills its fields and makes its texture as a second object;
//   a navigation surface's "bake" (Generators/NavigationBaker.h) bakes the file's scene into NavMeshData;
//   an entry {"figureObjects": {...}} stands for a generated figure's objects (Generators/FigureObjects.h),
//   an entry {"prefab": {...}} for a prefab description's objects (Generators/PrefabObjects.h), an entry
//   {"prefabAssets": {...}} for the assets a bundle's scenes share of a prefab they place, and an
//   entry {"includeObjects": "GameInterface"} for the objects of a shared description named as an input
//   file (FontBuilder.h), whose identifiers the file leaves to it
// }
// <field> is {"name": ..., "type": ..., "value": ..., "align": false, "version": 1, "flags": 0} ("alignInside":
// true pads an array inside it, after its elements, as script arrays are stored) where type is
// a basic type ("int", "float", "UInt8", ...; value a number or bool), "string" (value text), "PPtr<Class>"
// (value {"fileID": 0, "pathID": 5}), an array type with "element": <field> (value a list of element
// values), or a structure type with "fields": [<field>, ...] (value an object of member values; members
// without one keep their own "value"). A "TypelessData" value is hex text, {"hex": text, "repeat": n}, or
// a pixel picture (PixelPicture.h).
struct DataDescription
{
    struct External
    {
        std::string path;
        GUID guid = {{0, 0, 0, 0}};
        int32_t type = 0;
    };
    std::string engineVersion;
    std::vector<External> externals;
    std::vector<DescribedObject> objects;
    ResourceFiles resources;
};

// A described value (as in a field's "value") applied to a field whose layout is already made.
bool ApplyDescribedValue(DescribedField& field, const rapidjson::Value& value, std::string& error);

// False with a message naming what is wrong.
bool ParseDataDescription(const std::string& json, DataDescription& description, std::string& error);
// As above, prefab files named relative to the folder (Generators/PrefabObjects.h).
bool ParseDataDescription(const std::string& json, DataDescription& description, std::string& error,
                          const std::string& folder);
bool WriteDataDescription(const DataDescription& description, dynamic_array<uint8_t>& bytes,
                          std::string& error);
bool WriteDataDescription(const DataDescription& description, dynamic_array<uint8_t>& bytes);
// Also writes the description's resource files into the output's folder.
bool WriteSerializedFileFromDescription(const std::string& descriptionPath, const std::string& outputPath,
                                        std::string& error);
