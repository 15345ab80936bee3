#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

// Rigged figures from their proportions: the skeleton that an avatar's "generate" object
// (AvatarBuilder.h) turns into a humanoid or generic avatar and a mesh's {"kind": "figure"} into a skinned
// body (MeshGenerator.h), so both always agree.
// {"kind": "humanoid", "name": "Guard", "height": 1.8, "build": 1, "fingers": false}
// {"kind": "quadruped", "name": "Hound", "height": 0.7, "length": 1.1, "build": 1}
// A humanoid stands in the default pose facing +z with its arms out along x (its left at -x), feet on
// y = 0, and has every body bone a human needs (hips, spine, chest, upper chest, neck, head, shoulders,
// arms, hands, legs, feet and toes); "fingers" adds three joints to each finger as plain nodes. "build"
// widens the body (0.6 to 1.6). A quadruped has hips, a spine to its chest, a neck and head, a tail and
// four legs of three joints each, facing +z. The figure's root is its name; bones are named as below
// and nested by their paths ("Hips/Spine/Chest").
struct FigureBone
{
    std::string name;
    int parent = -1; // -1 for the root
    double local[3] = {0, 0, 0};
    double world[3] = {0, 0, 0};
    // The human bone it maps ("LeftUpperArm"); empty for other nodes.
    std::string humanBone;
    // The body around the bone towards its first child, and its width.
    double radius = 0;
    std::string Path(const std::vector<FigureBone>& bones) const;
};

struct Figure
{
    bool humanoid = true;
    std::string name;
    // bones[0] is the root; parents come before their children.
    std::vector<FigureBone> bones;
    int Find(const std::string& name) const;
};

bool GenerateFigure(const rapidjson::Value& description, const std::string& path, Figure& figure, std::string& error);
