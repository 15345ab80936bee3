#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// An avatar from its transform tree:
// {
//   "name": "Walker",
//   "root": {"name": "Walker", "position": [x, y, z], "rotation": [x, y, z, w], "scale": [x, y, z],
//            "children": [{"name": "Hips", ...}, ...]},      position, rotation and scale optional
//   "rootMotionBone": "Hips" or null                          a node's path below the root; optional
// }
// Nodes are stored parent before child; a node's ID is the CRC-32 of its path below the root ("/"-joined,
// the root's path empty, so ID 0), and the avatar's table maps every ID to its path. The default and
// skeleton poses are the given locals. Written through the engine's own avatar transfer.
bool BuildAvatarObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);
