/*
 * Builds a figure's skeleton as a flat list of bones from a few proportions. GenerateFigure reads
 * and checks the description, puts the root at index 0 and hands the list to one of two builders.
 * They append bones through AddBone, which looks each parent up by name with Figure::Find, so a
 * parent has to be added before its children. No bone is rotated, so positions are plain sums of
 * offsets.
 */
#include "Tools/DataWriter/Generators/FigureGenerator.h"

#include "Tools/DataWriter/Generators/GeneratorReader.h"

namespace
{
// x, y and z are the offset from the parent. An empty parent name means the root, which must
// already be in the list.
int AddBone(Figure& figure, const std::string& name, const std::string& parent, double x, double y, double z,
            double radius, const char* humanBone = "")
{
    FigureBone bone;
    bone.name = name;
    bone.parent = parent.empty() ? 0 : figure.Find(parent);
    bone.local[0] = x;
    bone.local[1] = y;
    bone.local[2] = z;
    // With no rotations or scales in the chain, the parent's world position plus the offset is the
    // bone's own; the parent's must be final by now.
    for (int c = 0; c < 3; ++c)
        bone.world[c] = figure.bones[size_t(bone.parent)].world[c] + bone.local[c];
    bone.humanBone = humanBone;
    bone.radius = radius;
    figure.bones.push_back(bone);
    return int(figure.bones.size()) - 1;
}

// Offsets are fractions of the height h; b widens the trunk and limbs but leaves the vertical
// offsets alone. The leg drops cancel the hip height, 0.53 - 0.03 - 0.245 - 0.225 - 0.03 = 0, so
// the toes land on y = 0 and a change to one of them must be balanced in another.
void BuildHumanoid(Figure& figure, double h, double b, bool fingers)
{
    AddBone(figure, "Hips", "", 0, 0.53 * h, 0, 0.09 * h * b, "Hips");
    AddBone(figure, "Spine", "Hips", 0, 0.06 * h, 0, 0.085 * h * b, "Spine");
    AddBone(figure, "Chest", "Spine", 0, 0.1 * h, 0, 0.095 * h * b, "Chest");
    AddBone(figure, "UpperChest", "Chest", 0, 0.08 * h, 0, 0.09 * h * b, "UpperChest");
    AddBone(figure, "Neck", "UpperChest", 0, 0.09 * h, 0, 0.03 * h, "Neck");
    AddBone(figure, "Head", "Neck", 0, 0.05 * h, 0.01 * h, 0.065 * h, "Head");
    for (int side = 0; side < 2; ++side)
    {
        const std::string s = side == 0 ? "Left" : "Right";
        const double x = side == 0 ? -1 : 1;
        AddBone(figure, s + "Shoulder", "UpperChest", x * 0.03 * h * b, 0.06 * h, 0, 0.035 * h * b,
                side == 0 ? "LeftShoulder" : "RightShoulder");
        AddBone(figure, s + "UpperArm", s + "Shoulder", x * 0.09 * h * b, 0, 0, 0.032 * h * b,
                side == 0 ? "LeftUpperArm" : "RightUpperArm");
        AddBone(figure, s + "LowerArm", s + "UpperArm", x * 0.17 * h, 0, 0, 0.027 * h * b,
                side == 0 ? "LeftLowerArm" : "RightLowerArm");
        AddBone(figure, s + "Hand", s + "LowerArm", x * 0.15 * h, 0, 0, 0.03 * h, side == 0 ? "LeftHand" : "RightHand");
        if (fingers)
        {
            static const char* const kFingers[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
            static const char* const kJoints[] = {"Proximal", "Intermediate", "Distal"};
            for (int f = 0; f < 5; ++f)
            {
                std::string parent = s + "Hand";
                for (int j = 0; j < 3; ++j)
                {
                    const std::string name = s + kFingers[f] + kJoints[j];
                    const double reach = (j == 0 ? 0.05 : 0.022) * h;
                    // Only the first joint is spread along z: 0.02 h for the thumb, 0 for the
                    // middle finger, -0.02 h for the little one. Later joints run straight on
                    // along x. No human bone is passed, so joints stay plain nodes.
                    AddBone(figure, name, parent, x * reach, 0, j == 0 ? (0.02 - 0.01 * f) * h : 0, 0.006 * h);
                    parent = name;
                }
            }
        }
        AddBone(figure, s + "UpperLeg", "Hips", x * 0.055 * h * b, -0.03 * h, 0, 0.05 * h * b,
                side == 0 ? "LeftUpperLeg" : "RightUpperLeg");
        AddBone(figure, s + "LowerLeg", s + "UpperLeg", 0, -0.245 * h, 0, 0.04 * h * b,
                side == 0 ? "LeftLowerLeg" : "RightLowerLeg");
        AddBone(figure, s + "Foot", s + "LowerLeg", 0, -0.225 * h, 0, 0.03 * h, side == 0 ? "LeftFoot" : "RightFoot");
        AddBone(figure, s + "Toes", s + "Foot", 0, -0.03 * h, 0.08 * h, 0.025 * h, side == 0 ? "LeftToes" : "RightToes");
    }
}

// The trunk is centred on the origin: hips at z = -0.35 l, spine at 0, chest at 0.35 l. Hind legs
// drop 0.05 + 0.33 + 0.3 + 0.04 = 0.72 h, exactly legTop.
void BuildQuadruped(Figure& figure, double h, double l, double b)
{
    const double legTop = 0.72 * h;
    AddBone(figure, "Hips", "", 0, legTop, -0.35 * l, 0.12 * h * b);
    AddBone(figure, "Spine", "Hips", 0, 0.02 * h, 0.35 * l, 0.13 * h * b);
    AddBone(figure, "Chest", "Spine", 0, 0, 0.35 * l, 0.14 * h * b);
    AddBone(figure, "Neck", "Chest", 0, 0.12 * h, 0.1 * l, 0.07 * h * b);
    AddBone(figure, "Head", "Neck", 0, 0.12 * h, 0.08 * l, 0.09 * h);
    AddBone(figure, "Tail", "Hips", 0, 0.05 * h, -0.1 * l, 0.03 * h);
    AddBone(figure, "TailTip", "Tail", 0, -0.05 * h, -0.25 * l, 0.02 * h);
    // Legs run front left, front right, back left, back right: the first two hang from the chest,
    // and even ones lie at -x.
    for (int leg = 0; leg < 4; ++leg)
    {
        const bool front = leg < 2;
        const std::string name = std::string(front ? "Front" : "Back") + (leg % 2 == 0 ? "Left" : "Right");
        const double x = (leg % 2 == 0 ? -1 : 1) * 0.1 * h * b;
        AddBone(figure, name + "UpperLeg", front ? "Chest" : "Hips", x, -0.05 * h, 0, 0.05 * h * b);
        AddBone(figure, name + "LowerLeg", name + "UpperLeg", 0, -0.33 * h, 0, 0.035 * h * b);
        AddBone(figure, name + "Foot", name + "LowerLeg", 0, -0.3 * h, 0, 0.03 * h);
        AddBone(figure, name + "Toes", name + "Foot", 0, -0.04 * h, 0.05 * h, 0.025 * h);
    }
}
} // namespace

// Climbs to the root, which adds nothing itself, so its direct child gets a path without a leading
// slash. The bones passed must be the list that parent indexes.
std::string FigureBone::Path(const std::vector<FigureBone>& bones) const
{
    if (parent < 0)
        return std::string();
    const std::string above = bones[size_t(parent)].Path(bones);
    return above.empty() ? name : above + "/" + name;
}

int Figure::Find(const std::string& boneName) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName)
            return int(i);
    return -1;
}

bool GenerateFigure(const rapidjson::Value& description, const std::string& path, Figure& figure, std::string& error)
{
    static const char* const kKinds[] = {"humanoid", "quadruped", nullptr};
    GeneratorReader reader(description, path, error);
    int kind = 0;
    double height = 0, length = 0, build = 0;
    bool fingers = false;
    // The kind has to be read first, because the default height depends on it.
    if (!reader.Valid() || !reader.Choice("kind", kKinds, 0, kind) || !reader.String("name", "Figure", figure.name) ||
        !reader.NumberAbove("height", kind == 0 ? 1.8 : 0.7, 0, 20, height) ||
        !reader.Number("build", 1, 0.6, 1.6, build))
        return false;
    // Each kind reads only its own key. The default length follows the height already read: 0.7
    // gives 1.05.
    if (kind == 0 ? !reader.Bool("fingers", false, fingers) : !reader.NumberAbove("length", height * 1.5, 0, 40, length))
        return false;
    if (!reader.Finish())
        return false;
    if (figure.name.empty() || figure.name.find('/') != std::string::npos)
        return reader.Fail("name", "must be a plain name: it is the root of every bone's path");
    figure.humanoid = kind == 0;
    // Past this point nothing fails, so a refused description leaves the bones as they were.
    figure.bones.clear();
    FigureBone root;
    root.name = figure.name;
    figure.bones.push_back(root);
    if (figure.humanoid)
        BuildHumanoid(figure, height, build, fingers);
    else
        BuildQuadruped(figure, height, length, build);
    return true;
}
