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
//   "human": {                                                optional: a humanoid avatar
//     "bones": {"Hips": "Hips", "Spine": {"path": "Hips/Spine", "preQ": [x, y, z, w], "postQ": [...],
//               "sign": [1, 1, -1], "min": [deg, deg, deg], "max": [...], "length": 0.2}, ...},
//     "armTwist": 0.5, "foreArmTwist": 0.5, "upperLegTwist": 0.5, "legTwist": 0.5,
//     "armStretch": 0.05, "legStretch": 0.05, "feetSpacing": 0}       settings optional, defaults shown
// }
// Human bones go by their human bone names ("Hips", "LeftUpperArm", ...); hips, spine, head and each
// side's three leg and three arm bones are needed. Axes default to
// identity frames, positive signs and limits of 60 degrees each way; a bone's length defaults to its first
// human child's distance. The human skeleton is the avatar's root, the human bones and the nodes between
// them; the human scale is the hips' height in the default pose.
// Nodes are stored parent before child; a node's ID is the CRC-32 of its path below the root ("/"-joined,
// the root's path empty, so ID 0), and the avatar's table maps every ID to its path. The default and
// skeleton poses are the given locals. Written through the engine's own avatar transfer.
// Or {"name": "Guard", "generate": {"kind": "humanoid", "height": 1.8}}: the skeleton of the figure generator
// (Generators/FigureGenerator.h), its human bones mapped, root motion off.
bool BuildAvatarObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);

struct Figure;
// The avatar description of a generated figure.
void MakeFigureAvatarDescription(const Figure& figure, rapidjson::Document& avatar);
