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
//  "parent": 2131,                       a transform of the scene, placed before the prefab, that the root
//                                        hangs under (then "position" is its local place): a body for a
//                                        character the scene already holds
//  "leave": {"922": 2133, "925": 0},     the prefab's own identifiers of objects the copy leaves out, such as
//                                        components the scene's character has its own of, each mapped to the
//                                        scene's object the copy's references to it then name (0: none);
//                                        or a plain list of them, every reference to them then none
//  "resource": "run.resS",               the resource file its sounds are written into (the scene's own)
//  "shared": "sharedassets0.assets",    optional: an external of the placing file that holds the assets
//  "output": 300003}                     optional, with "shared": the shared file's mixer group that the
//                                        copy's audio sources play through
// A file whose first folder names one of the writer's input files ("GameCharacters/warden.json") is read
// from that input's folder, wherever the describing file is.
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
