#pragma once

#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

// A prefab placed in a scene: an entry {"prefab": {...}} of a description (DataDescription.h) stands for the
// objects of another description file, renumbered so that several copies fit in one file.
// {"file": "Characters/warden.json",     beside the describing file, or an absolute path
//  "identifiers": 20000,                 added to the identifiers of the copy's own objects
//  "assets": 10000,                      added to those of its assets, written once per file however often
//                                        placed (below the objects' numbers: a script comes before its behaviour)
//  "position": [x, y, z],                the root's place (the first figure entry's "position")
//  "shared": "sharedassets0.assets"}     optional: an external of the placing file that holds the assets
// A prefab's assets are its meshes, materials, shaders, textures, clips, controllers, avatars, sounds and
// scripts; every other object belongs to one copy. References inside the prefab ({"fileID": 0, "pathID": n})
// follow their objects; references to other files stay as they are. A prefab whose rig lacks a bone that
// its avatar or its weapon's holder names is refused, naming the prefab and the bone.
// With "shared" the copy holds only its scripts of the assets and refers to the rest in that file, which
// gets them once for the whole bundle through an entry {"prefabAssets": {"file": ..., "assets": 10000}}
// (the same file and numbering as the placing entries): its sounds' samples then lie beside it too.
bool ExpandPrefabObjects(const rapidjson::Value& description, const std::string& folder, std::set<std::string>& placedAssets,
                         rapidjson::Value& objects, rapidjson::Document::AllocatorType& allocator, std::string& error,
                         const std::vector<std::string>& externals = {});
// The assets of a "prefabAssets" entry, once per file.
bool ExpandPrefabAssets(const rapidjson::Value& description, const std::string& folder, std::set<std::string>& placedAssets,
                        rapidjson::Value& objects, rapidjson::Document::AllocatorType& allocator, std::string& error);
