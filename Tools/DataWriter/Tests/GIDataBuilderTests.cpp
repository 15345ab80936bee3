/*
 * Builds GI data files in memory from JSON descriptions and checks them by reading them back
 * through the Enlighten readers. GIDataDescription wraps system and probe set fragments into a
 * whole description, BuildGIDataFiles fills a map from file name to bytes, and ReadGIFileBack
 * turns one entry of that map into an Enlighten object. The test that asked for such an object
 * frees it with the Delete function of its type. The refusal test stops at the builder and looks
 * at the error text alone.
 */
#include "Platform/Enlighten/EnlightenReaders.h"
#include "Platform/Enlighten/GeoStream.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// GI data from readable descriptions: every kind of file per system and probe set, contents that follow
// from the charts and clusters, and descriptions the builder refuses.

namespace
{
// The indices are crossed on purpose of the checks: cluster 0 uses chart 1 and cluster 1 uses
// chart 0, and the first point belongs to cluster 1. Code that confuses chart with cluster order,
// or keeps the points in the order given, therefore gives different results. Column 3 of the 4 x 2
// output lies in no chart.
const char kGISystemDescription[] = R"({"identifier": "000102030405060708090a0b0c0d0e0f", "output": [4, 2],
    "charts": [{"x": 0, "y": 0, "width": 2, "height": 2}, {"x": 2, "y": 0, "width": 1, "height": 2}],
    "clusters": [{"chart": 1, "albedo": [1, 0, 0]}, {"chart": 0, "albedo": [0, 1, 0]}],
    "points": [{"position": [0, 0, 0], "normal": [0, 1, 0], "cluster": 1},
               {"position": [0, 2, 0], "normal": [0, -1, 0], "cluster": 0, "area": 2}]})";

// Both arguments are pasted unparsed between array brackets, so several entries need their own
// commas and an empty string gives an empty array.
std::string GIDataDescription(const std::string& systems, const std::string& probeSets = "")
{
    return R"({"giData": {"systems": [)" + systems + R"(], "probeSets": [)" + probeSets + "]}}";
}

// T is named by the caller because it cannot be deduced from the arguments; Read is deduced from
// the lambda. A name missing from the map gives null, which the callers catch with ASSERT_NE
// before they touch the object. The caller owns what is returned.
template <class T, class Read>
T* ReadGIFileBack(const GIDataFiles& files, const std::string& name, Read read)
{
    const auto found = files.find(name);
    if (found == files.end())
        return nullptr;
    Geo::GeoMemoryStream stream(found->second.data(), found->second.size());
    return read(stream);
}

TEST(GIDataBuilder, WritesEveryKindAndDerivesTheCoreFromTheCharts)
{
    GIDataFiles files;
    std::string error;
    ASSERT_TRUE(BuildGIDataFiles(GIDataDescription(kGISystemDescription, R"({"identifier": "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf",
        "systems": ["000102030405060708090a0b0c0d0e0f"], "positions": [[0, 1, 0]]})"), files, error)) << error;
    // The first two digits of the identifier are also the folder, and the trailing dot lets the
    // loop append each kind directly.
    const std::string system = "00/000102030405060708090a0b0c0d0e0f.";
    for (const char* kind : {"iws.neo", "vis", "rsc.neo", "caw", "rgb", "ecm"})
        EXPECT_EQ(1u, files.count(system + kind)) << kind;
    EXPECT_EQ(1u, files.count("a0/a0a1a2a3a4a5a6a7a8a9aaabacadaeaf.rpc.neo"));
    EXPECT_EQ(1u, files.count("a0/a0a1a2a3a4a5a6a7a8a9aaabacadaeaf.pos"));
    // Six files for the system and two for the probe set; the total catches extra files that the
    // lookups by name would miss.
    EXPECT_EQ(8u, files.size());

    Enlighten::RadSystemCore* core = ReadGIFileBack<Enlighten::RadSystemCore>(
        files, system + "rsc.neo", [](Geo::IGeoInputStream& s) { return Enlighten::ReadRadSystemCore(s, Enlighten::kCoreSectionsAll); });
    ASSERT_NE(nullptr, core);
    // Chart 0 (the left 2 x 2) is cluster 1's, chart 1 (one column) cluster 0's, the last column no one's.
    const int32_t expected[8] = {1, 1, 0, -1, 1, 1, 0, -1};
    // Compares all eight 32-bit entries at once. Both rows are alike because both charts are two
    // texels high, so this check says nothing about the order of the rows.
    EXPECT_EQ(0, std::memcmp(expected, core->texelClusters, sizeof(expected)));
    // The two clusters face each other: light passes both ways.
    EXPECT_EQ(2u, core->header.formFactorCount);
    Enlighten::DeleteRadSystemCore(core);

    Enlighten::InputWorkspace* workspace = ReadGIFileBack<Enlighten::InputWorkspace>(
        files, system + "iws.neo", [](Geo::IGeoInputStream& s) { return Enlighten::ReadInputWorkspace(s); });
    ASSERT_NE(nullptr, workspace);
    // Cluster 0 has a single point, described with area 2, so the cluster's area is 2.
    EXPECT_EQ(2.0f, workspace->clusters[0].area);
    // The description lists cluster 1's point first. Grouping puts cluster 0's point at index 0,
    // so cluster 1 starts at index 1.
    EXPECT_EQ(1u, workspace->clusters[1].firstPoint) << "points are grouped by cluster";
    Enlighten::DeleteInputWorkspace(workspace);

    Enlighten::RadProbeSetCore* probes = ReadGIFileBack<Enlighten::RadProbeSetCore>(
        files, "a0/a0a1a2a3a4a5a6a7a8a9aaabacadaeaf.rpc.neo", [](Geo::IGeoInputStream& s) { return Enlighten::ReadRadProbeSetCore(s); });
    ASSERT_NE(nullptr, probes);
    // The probe at y = 1 lies halfway between the points at y = 0 and y = 2, one of each cluster.
    // The count has to hold before the two weights are indexed, and together they must make up 1.
    ASSERT_EQ(2u, probes->weightRanges[0].count);
    EXPECT_FLOAT_EQ(1.0f, probes->weights[0].weight + probes->weights[1].weight);
    Enlighten::DeleteRadProbeSetCore(probes);
}

// Cluster 0 is the unit square in the floor (y = 0, x and z in [0, 1]) facing up; cluster 1 the points
// given, whose form factor from the floor is checked.
TEST(GIDataBuilder, FormFactorsIntegrateOverThePointsPatches)
{
    struct Case
    {
        const char* what;
        // One or more JSON point objects separated by commas, pasted after the floor's own point.
        // A position is the centre of a square patch: area 0.25 means sides of 0.5, so centres at
        // 0.25 and 0.75 tile the unit wall.
        const char* points;
        float expected;
    };
    const Case cases[] = {
        // The textbook values: perpendicular unit squares sharing an edge, parallel ones one apart.
        {"a wall on the shared edge", R"({"position": [0.5, 0.5, 0], "normal": [0, 0, 1], "cluster": 1})", 0.20004f},
        {"a ceiling one above", R"({"position": [0.5, 1, 0.5], "normal": [0, -1, 0], "cluster": 1})", 0.19982f},
        // Patches add up: the wall in four quarters is the wall.
        {"a wall in quarters", R"({"position": [0.25, 0.25, 0], "normal": [0, 0, 1], "cluster": 1, "area": 0.25},
                                  {"position": [0.75, 0.25, 0], "normal": [0, 0, 1], "cluster": 1, "area": 0.25},
                                  {"position": [0.25, 0.75, 0], "normal": [0, 0, 1], "cluster": 1, "area": 0.25},
                                  {"position": [0.75, 0.75, 0], "normal": [0, 0, 1], "cluster": 1, "area": 0.25})",
         0.20004f},
        // Only what lies above the floor's plane counts: half a wall sunk below it is half a unit square.
        {"a wall half below", R"({"position": [0.5, 0, 0], "normal": [0, 0, 1], "cluster": 1})", 0.1462f},
        {"a wall facing away", R"({"position": [0.5, 0.5, 0], "normal": [0, 0, -1], "cluster": 1})", 0.0f},
        {"a ceiling facing up", R"({"position": [0.5, 1, 0.5], "normal": [0, 1, 0], "cluster": 1})", 0.0f},
    };
    for (const Case& c : cases)
    {
        // The floor and the tested shape get one texel each, so that both clusters have a chart.
        // The floor's point gives no area and counts as the unit square around (0.5, 0, 0.5).
        const std::string system = std::string(R"({"identifier": "000102030405060708090a0b0c0d0e0f", "output": [2, 1],
            "charts": [{"x": 0, "y": 0, "width": 1, "height": 1}, {"x": 1, "y": 0, "width": 1, "height": 1}],
            "clusters": [{"chart": 0}, {"chart": 1}],
            "points": [{"position": [0.5, 0, 0.5], "normal": [0, 1, 0], "cluster": 0}, )") + c.points + "]}";
        GIDataFiles files;
        std::string error;
        ASSERT_TRUE(BuildGIDataFiles(GIDataDescription(system), files, error)) << error;
        Enlighten::RadSystemCore* core = ReadGIFileBack<Enlighten::RadSystemCore>(
            files, "00/000102030405060708090a0b0c0d0e0f.rsc.neo",
            [](Geo::IGeoInputStream& s) { return Enlighten::ReadRadSystemCore(s, Enlighten::kCoreSectionsAll); });
        ASSERT_NE(nullptr, core);
        // Starts at zero so that a pair without an entry counts as no light, which is what the
        // cases facing away expect. The pair is looked up by receiver and sender, so the order of
        // the entries does not matter.
        float found = 0.0f;
        for (uint32_t i = 0; i < core->header.formFactorCount; ++i)
            if (core->formFactors[i].receiver == 0 && core->formFactors[i].sender == 1)
                found = core->formFactors[i].weight;
        // The tolerance is about one percent of the unit-square values and far below the 0.054
        // between the whole wall and the half one.
        EXPECT_NEAR(c.expected, found, 0.002f) << c.what;
        Enlighten::DeleteRadSystemCore(core);
    }
}

TEST(GIDataBuilder, RefusesDescriptionsItCannotWrite)
{
    // Each description is paired with a part of the message expected for it. The "zz" identifier
    // has the full 32 digits, so it passes the length rule and reaches the check of the digits.
    // The point names cluster 0 while no clusters are listed, which shows that even the first
    // index must be described.
    const std::pair<std::string, const char*> cases[] = {
        {GIDataDescription(R"({"identifier": "0001"})"), "an identifier is 32 hexadecimal digits"},
        {GIDataDescription(R"({"identifier": "zz0102030405060708090a0b0c0d0e0f"})"), "not hexadecimal"},
        {GIDataDescription(R"({"identifier": "000102030405060708090a0b0c0d0e0f", "clusters": [{"chart": 3}]})"),
         "a cluster's chart is not described"},
        {GIDataDescription(R"({"identifier": "000102030405060708090a0b0c0d0e0f", "points": [{"cluster": 0}]})"),
         "a point's cluster is not described"},
        {GIDataDescription(kGISystemDescription, R"({"identifier": "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf", "systems": ["ff0102030405060708090a0b0c0d0e80"]})"),
         "a probe set's system is not described"},
        {R"({"objects": []})", "a GI data description is an object with \"giData\""},
    };
    for (const auto& [json, message] : cases)
    {
        // Fresh for each case, so a message left by an earlier case cannot satisfy a later one.
        GIDataFiles files;
        std::string error;
        EXPECT_FALSE(BuildGIDataFiles(json, files, error)) << json;
        EXPECT_NE(std::string::npos, error.find(message)) << error;
    }
}
} // namespace
