#pragma once

#include <rapidjson/document.h>

#include <string>

// A generated figure's objects for a prefab or a scene: an entry {"figureObjects": {...}} of a description
// (DataDescription.h) stands for them.
// {"figure": {"kind": "humanoid", ...}, "firstIdentifier": 1000,
//  "mesh": {"fileID": 0, "pathID": 2}, "materials": [{"fileID": 0, "pathID": 5}],       the body
//  "avatar": {"fileID": 0, "pathID": 1}, "controller": {"fileID": 0, "pathID": 9},       optional Animator
//  "position": [x, y, z], "components": [7290, 7291],      further components of the root, described apart
//  "parent": 2131,                                         the transform the root hangs under (none: a scene root)
//  "hand": "RightHand", "handMesh": {...}, "handMaterials": [...],                        the weapon's holder
//  "handComponents": [7295],                               further components of the hand object
//  "anchors": {"Hat": "Head", "Pack": "UpperChest"},                                     detachable parts
//  "attachments": [{"name": "Shadow", "bone": "", "mesh": {...}, "materials": [...],       shown parts, under
//                   "position": [x, y, z], "components": [ids], "active": true}]}           a bone or the root
// Identifiers follow one another from firstIdentifier: each bone's game object and transform in the
// figure's order (the root first, at "position"), then the "Body" object's game object, transform and
// skinned mesh renderer (bones in the figure's order, the hips its root bone), the root's Animator when
// an avatar or controller is given, the hand object's game object, transform (facing down the hand: its +z, a
// held mesh's barrel, points from the wrist on), mesh filter and mesh
// renderer under its bone, each anchor's game object and transform under its bone, in the order
// listed, then each attachment's game object, transform, mesh filter and mesh renderer. Names are the bones' own, so the avatar's paths find them.
bool ExpandFigureObjects(const rapidjson::Value& description, rapidjson::Value& objects,
                         rapidjson::Document::AllocatorType& allocator, std::string& error);
