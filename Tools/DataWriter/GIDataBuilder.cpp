/*
 * Builds precomputed lighting files from a JSON description: each system's charts, clusters and
 * points become a set of named byte blocks, and each probe set becomes two more. ReadSystem checks
 * a description and sorts its points by cluster; StoreSystem then derives form factors, texel maps
 * and colours from the sorted data and serializes them. StoreProbeSet needs the finished systems,
 * because it weights their clusters by distance, so BuildGIDataFiles handles all systems first.
 * Results gather in memory in a GIDataFiles map, and WriteGIDataFiles puts them on disk as a
 * separate step.
 */
#include "Tools/DataWriter/GIDataBuilder.h"
#include "Tools/DataWriter/WrittenFile.h"

#include "Platform/Enlighten/EnlightenReaders.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/GeoStream.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
// A cluster's material side as described. Its geometry is in the system's inputClusters entry of
// the same index.
struct Cluster
{
    // With -1 the cluster belongs to no chart, so ClusterAtTexel does not find it.
    int32_t chart = -1;
    float albedo[3] = {};
    float emission[3] = {};
    // The renderer instance the cluster belongs to, when the description names one.
    bool hasInstance = false;
    uint8_t instance[16] = {};
};

// The points are held twice: in the order described, and sorted by cluster. StoreSystem works from
// the sorted copy, which ReadSystem fills at its end.
struct System
{
    uint8_t identifier[16] = {};
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Enlighten::InputChart> charts;
    std::vector<Cluster> clusters;
    std::vector<Enlighten::InputPoint> points;
    // Parallel to points: the entry at an index belongs to the point at that index.
    std::vector<Enlighten::InputPointTexel> pointTexels;
    // Derived: clusters with their points, in cluster order.
    std::vector<Enlighten::InputCluster> inputClusters;
    std::vector<Enlighten::InputPoint> sortedPoints;
    // Parallel to sortedPoints in the same way.
    std::vector<Enlighten::InputPointTexel> sortedTexels;
};

// Each pair of digits makes one byte, in the order of the text, so a leading "1f" makes the first
// byte 31. Upper and lower case are both accepted.
bool ReadIdentifier(const rapidjson::Value& value, uint8_t identifier[16], std::string& error)
{
    if (!value.IsString() || value.GetStringLength() != 32)
    {
        error = "an identifier is 32 hexadecimal digits";
        return false;
    }
    const char* text = value.GetString();
    for (int i = 0; i < 16; ++i)
    {
        const std::string pair(text + 2 * i, 2);
        // Checked by hand because std::stoul would also take a sign or leading space, such as
        // "+5".
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        {
            error = std::string("not hexadecimal: ") + text;
            return false;
        }
        identifier[i] = uint8_t(std::stoul(pair, nullptr, 16));
    }
    return true;
}

// An absent member is no error and leaves the output as it was, so callers put their defaults
// there beforehand. A member that is present must be an array of exactly the expected length.
bool ReadFloats(const rapidjson::Value& object, const char* name, float* out, int count, std::string& error)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return true;
    if (!member->value.IsArray() || int(member->value.Size()) != count)
    {
        error = std::string(name) + " takes " + std::to_string(count) + " numbers";
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!member->value[i].IsNumber())
        {
            error = std::string(name) + " takes numbers";
            return false;
        }
        out[i] = member->value[i].GetFloat();
    }
    return true;
}

// A member of another type gives the fallback just as an absent one does, with no error.
float ReadNumber(const rapidjson::Value& object, const char* name, float fallback)
{
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsNumber() ? member->value.GetFloat() : fallback;
}

// A number written as 2.0 is not an integer to the parser and gives the fallback.
int32_t ReadInt(const rapidjson::Value& object, const char* name, int32_t fallback)
{
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsInt() ? member->value.GetInt() : fallback;
}

// Null for an absent member and for one that is no array; callers treat both as an empty list. The
// pointer is into the document and lasts as long as it does.
const rapidjson::Value* ArrayMember(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsArray() ? &member->value : nullptr;
}

// Charts, clusters and points are read in that order, because a cluster is checked against the
// charts and a point against the clusters read before it.
bool ReadSystem(const rapidjson::Value& description, System& system, std::string& error)
{
    if (!description.IsObject() || !description.HasMember("identifier") ||
        !ReadIdentifier(description["identifier"], system.identifier, error))
    {
        // An error that is already set comes from ReadIdentifier and says more, so it is kept.
        if (error.empty())
            error = "a system names its identifier";
        return false;
    }
    float output[2] = {0, 0};
    if (!ReadFloats(description, "output", output, 2, error))
        return false;
    // The size is read as floats and cut to whole numbers.
    system.width = int32_t(output[0]);
    system.height = int32_t(output[1]);
    if (const rapidjson::Value* charts = ArrayMember(description, "charts"))
        for (const rapidjson::Value& chart : charts->GetArray())
            system.charts.push_back({ReadInt(chart, "x", 0), ReadInt(chart, "y", 0), ReadInt(chart, "width", 0),
                                     ReadInt(chart, "height", 0)});
    if (const rapidjson::Value* clusters = ArrayMember(description, "clusters"))
    {
        for (const rapidjson::Value& described : clusters->GetArray())
        {
            Cluster cluster;
            cluster.chart = ReadInt(described, "chart", -1);
            if (!ReadFloats(described, "albedo", cluster.albedo, 3, error) ||
                !ReadFloats(described, "emission", cluster.emission, 3, error))
                return false;
            if (described.HasMember("instance"))
            {
                if (!ReadIdentifier(described["instance"], cluster.instance, error))
                    return false;
                cluster.hasInstance = true;
            }
            // Only an index past the described charts is refused; -1 passes as "no chart".
            if (cluster.chart >= int32_t(system.charts.size()))
            {
                error = "a cluster's chart is not described";
                return false;
            }
            system.clusters.push_back(cluster);
        }
    }
    if (const rapidjson::Value* points = ArrayMember(description, "points"))
    {
        for (const rapidjson::Value& described : points->GetArray())
        {
            Enlighten::InputPoint point = {};
            float uv[2] = {0, 0};
            point.area = ReadNumber(described, "area", 1.0f);
            point.cluster = ReadInt(described, "cluster", 0);
            if (!ReadFloats(described, "position", point.position, 3, error) ||
                !ReadFloats(described, "normal", point.normal, 3, error) ||
                !ReadFloats(described, "uv", uv, 2, error))
                return false;
            // Has to precede the lookup of the cluster's chart below, which uses this index.
            if (point.cluster < 0 || point.cluster >= int32_t(system.clusters.size()))
            {
                error = "a point's cluster is not described";
                return false;
            }
            system.points.push_back(point);
            system.pointTexels.push_back({uv[0], uv[1], system.clusters[size_t(point.cluster)].chart, 0});
        }
    }
    // Clusters hold their points in one run.
    for (size_t c = 0; c < system.clusters.size(); ++c)
    {
        // Points are gathered cluster by cluster and keep their relative order. If three points
        // name clusters 1, 0, 1, the sorted order is second, first, third: cluster 0 starts at 0
        // with one point, cluster 1 starts at 1 with two.
        Enlighten::InputCluster cluster = {};
        cluster.chart = system.clusters[c].chart;
        cluster.firstPoint = uint32_t(system.sortedPoints.size());
        for (size_t p = 0; p < system.points.size(); ++p)
        {
            const Enlighten::InputPoint& point = system.points[p];
            if (point.cluster != int32_t(c))
                continue;
            for (int axis = 0; axis < 3; ++axis)
                cluster.center[axis] += point.position[axis];
            cluster.area += point.area;
            system.sortedPoints.push_back(point);
            system.sortedTexels.push_back(system.pointTexels[p]);
        }
        cluster.pointCount = uint32_t(system.sortedPoints.size()) - cluster.firstPoint;
        // The centre is the plain mean of the positions, not weighted by area. A cluster without
        // points skips the division and keeps a centre of zero.
        for (int axis = 0; cluster.pointCount != 0 && axis < 3; ++axis)
            cluster.center[axis] /= float(cluster.pointCount);
        system.inputClusters.push_back(cluster);
    }
    return true;
}

// The first cluster of the chart whose rectangle holds the texel, or -1.
int32_t ClusterAtTexel(const System& system, int32_t x, int32_t y, int32_t* chartOut)
{
    // Where charts overlap, the first one described wins.
    for (size_t chart = 0; chart < system.charts.size(); ++chart)
    {
        const Enlighten::InputChart& r = system.charts[chart];
        // The far edges are exclusive: a chart at x 4 with width 4 holds texels 4 to 7.
        if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height)
            continue;
        *chartOut = int32_t(chart);
        for (size_t c = 0; c < system.clusters.size(); ++c)
            if (system.clusters[c].chart == int32_t(chart))
                return int32_t(c);
        // The texel lies in a chart that has no cluster. chartOut has been set by now, so the
        // caller still learns the chart.
        return -1;
    }
    *chartOut = -1;
    return -1;
}

// Sums the normals of the cluster's points and scales the sum to unit length. Without points, or
// with normals that cancel out, the result stays zero.
void ClusterNormal(const System& system, size_t c, float normal[3])
{
    normal[0] = normal[1] = normal[2] = 0;
    const Enlighten::InputCluster& cluster = system.inputClusters[c];
    for (uint32_t p = 0; p < cluster.pointCount; ++p)
        for (int axis = 0; axis < 3; ++axis)
            normal[axis] += system.sortedPoints[cluster.firstPoint + p].normal[axis];
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (int axis = 0; length > 0 && axis < 3; ++axis)
        normal[axis] /= length;
}

float DistanceSquared(const float a[3], const float b[3])
{
    float sum = 0;
    for (int axis = 0; axis < 3; ++axis)
        sum += (a[axis] - b[axis]) * (a[axis] - b[axis]);
    return sum;
}

// The form factors are computed in double precision, although the stored points and weights are
// floats.
struct Vec3
{
    double x, y, z;
};
Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(const Vec3& a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector is returned unchanged, which avoids a division by zero.
Vec3 Normalised(const Vec3& v)
{
    const double length = std::sqrt(Dot(v, v));
    return length > 0 ? v * (1.0 / length) : v;
}

// A point's patch: the square of its area around it, in its plane, with edges along a tangent frame
// that only the normal decides (axis-aligned for axis-aligned normals).
struct Patch
{
    Vec3 center, normal, tangent, bitangent;
    double side;
};

// Expects nothing of the normal's length, since it is scaled here. For the normal (1, 0, 0) the
// helper is the y axis, the tangent (0, 0, 1) and the bitangent (0, -1, 0).
Patch PatchOf(const Enlighten::InputPoint& point)
{
    Patch patch;
    patch.center = {point.position[0], point.position[1], point.position[2]};
    patch.normal = Normalised({point.normal[0], point.normal[1], point.normal[2]});
    // The x axis serves as helper unless the normal lies close to it; the cross product of
    // near-parallel vectors would be too short to give a direction.
    const Vec3 helper = std::fabs(patch.normal.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    patch.tangent = Normalised(Cross(patch.normal, helper));
    // Already of unit length, as the normal and the tangent are perpendicular unit vectors.
    patch.bitangent = Cross(patch.normal, patch.tangent);
    // An area of 4 gives a side of 2. A negative area counts as zero, and ClusterFormFactor skips
    // such patches.
    patch.side = std::sqrt(std::max(double(point.area), 0.0));
    return patch;
}

// The share of the light leaving a point of the given normal that reaches the polygon: the polygon's
// projected solid angle over pi, from its edges. The part behind the point's plane is cut off first.
double PointToPolygon(const Vec3& at, const Vec3& normal, const Vec3* corners, int count)
{
    // Each corner adds at most two entries, itself and a crossing, so eight are enough for the
    // four corners that ClusterFormFactor passes.
    Vec3 clipped[8];
    int kept = 0;
    constexpr double kAbove = 1e-9;
    for (int i = 0; i < count; ++i)
    {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % count];
        // Height above the point's plane, less a tiny margin, so that a corner lying in the plane
        // itself counts as below it.
        const double da = Dot(a - at, normal) - kAbove;
        const double db = Dot(b - at, normal) - kAbove;
        if (da >= 0)
            clipped[kept++] = a;
        // The edge crosses the plane, so the crossing is added. With da = 3 and db = -1 it lies 3
        // / 4 of the way from a to b. The signs differ here, so the divisor is not zero.
        if ((da >= 0) != (db >= 0))
            clipped[kept++] = a + (b - a) * (da / (da - db));
    }
    // Each edge adds the angle it spans as seen from the point, times the share of the edge
    // plane's unit normal that lies along the point's normal. If clipping kept nothing, the loop
    // does not run and the result is 0.
    double sum = 0;
    for (int i = 0; i < kept; ++i)
    {
        const Vec3 a = Normalised(clipped[i] - at);
        const Vec3 b = Normalised(clipped[(i + 1) % kept] - at);
        const Vec3 c = Cross(a, b);
        const double sine = std::sqrt(Dot(c, c));
        // The two directions coincide or are opposite, so the edge has no plane of its own and the
        // division below would fail.
        if (sine <= 1e-12)
            continue;
        sum += std::atan2(sine, Dot(a, b)) * Dot(normal, c) / sine;
    }
    // The sign depends on which way the corners run round, so it is dropped. A polygon filling the
    // whole hemisphere would give 1.
    return std::fabs(sum) / (2.0 * M_PI);
}

// Each receiving point's patch is sampled on a grid; at every sample the sender's patches are
// integrated exactly.
constexpr int kReceiverSamples = 8;

// How much of the light leaving the receiver cluster's points reaches the sender cluster's patches.
float ClusterFormFactor(const System& system, uint32_t receiver, uint32_t sender)
{
    // Averages, over the receiver's area, the share of light that lands on the sender. No other
    // cluster is tested for standing in between.
    const Enlighten::InputCluster& r = system.inputClusters[receiver];
    const Enlighten::InputCluster& s = system.inputClusters[sender];
    std::vector<std::array<Vec3, 4>> senders;
    std::vector<Patch> senderPatches;
    for (uint32_t q = 0; q < s.pointCount; ++q)
    {
        const Patch patch = PatchOf(system.sortedPoints[s.firstPoint + q]);
        // Skipped before either list grows, so senders and senderPatches keep matching indices.
        if (patch.side <= 0)
            continue;
        const Vec3 u = patch.tangent * (patch.side * 0.5);
        const Vec3 v = patch.bitangent * (patch.side * 0.5);
        // The corners go round the square in order, as PointToPolygon reads neighbours in the list
        // as edges.
        senders.push_back({patch.center - u - v, patch.center + u - v, patch.center + u + v, patch.center - u + v});
        senderPatches.push_back(patch);
    }
    double weighted = 0;
    double area = 0;
    for (uint32_t p = 0; p < r.pointCount; ++p)
    {
        const Patch patch = PatchOf(system.sortedPoints[r.firstPoint + p]);
        const double pointArea = patch.side * patch.side;
        if (pointArea <= 0)
            continue;
        double sum = 0;
        for (int i = 0; i < kReceiverSamples; ++i)
            for (int j = 0; j < kReceiverSamples; ++j)
            {
                // Samples sit at the centres of the grid cells, so none lies on the patch's
                // border. For a side of 1 the offsets run from -0.4375 to 0.4375.
                const double a = ((i + 0.5) / kReceiverSamples - 0.5) * patch.side;
                const double b = ((j + 0.5) / kReceiverSamples - 0.5) * patch.side;
                const Vec3 at = patch.center + patch.tangent * a + patch.bitangent * b;
                for (size_t q = 0; q < senders.size(); ++q)
                    // Patches give light off their front only.
                    if (Dot(at - senderPatches[q].center, senderPatches[q].normal) > 0)
                        sum += PointToPolygon(at, patch.normal, senders[q].data(), 4);
            }
        // The mean over the samples, weighted by the point's area, so large patches count for
        // more.
        weighted += pointArea * sum / (kReceiverSamples * kReceiverSamples);
        area += pointArea;
    }
    // A receiver without area gives 0, and StoreSystem then records no form factor for it.
    return area > 0 ? float(weighted / area) : 0.0f;
}

std::vector<uint8_t> BytesOf(const Geo::GeoMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Lets the callback write into a memory stream and files the bytes under the name made from the
// identifier and extension. An entry is added only if the callback succeeds.
template <class Write>
bool Store(GIDataFiles& files, const uint8_t identifier[16], const char* extension, Write write, std::string& error)
{
    Geo::GeoMemoryStream stream;
    if (!write(stream))
    {
        error = std::string("could not write a \"") + extension + "\" file";
        return false;
    }
    files[MakeGIDataFileName(identifier, extension).c_str()] = BytesOf(stream);
    return true;
}

// The structures handed to the writers hold plain pointers into the vectors here and in the
// system, so those vectors must not change between filling a structure and writing it.
bool StoreSystem(System& system, GIDataFiles& files, std::string& error)
{
    const uint32_t clusterCount = uint32_t(system.inputClusters.size());
    Enlighten::InputWorkspace workspace = {
        {uint32_t(system.sortedPoints.size()), clusterCount, uint32_t(system.charts.size()), 0},
        system.sortedPoints.data(),
        system.inputClusters.data(),
        system.charts.data(),
        system.sortedTexels.data()};

    // Albedo, emission and bounds get one entry per cluster, at the cluster's index. Instances get
    // one only where a cluster names an instance, so each of them carries its cluster index.
    std::vector<Enlighten::ClusterMaterial> albedo;
    std::vector<Enlighten::ClusterMaterial> emission;
    std::vector<Enlighten::ClusterBounds> bounds;
    std::vector<Enlighten::ClusterInstance> instances;
    for (size_t c = 0; c < system.clusters.size(); ++c)
    {
        const Cluster& cluster = system.clusters[c];
        if (cluster.hasInstance)
        {
            Enlighten::ClusterInstance instance = {};
            std::memcpy(instance.instanceHash, cluster.instance, 16);
            instance.cluster = uint32_t(c);
            instances.push_back(instance);
        }
        albedo.push_back({{cluster.albedo[0], cluster.albedo[1], cluster.albedo[2]}, 0.0f});
        emission.push_back({{cluster.emission[0], cluster.emission[1], cluster.emission[2]}, 0.0f});
        const Enlighten::InputCluster& input = system.inputClusters[c];
        // The box starts at the centre and grows over the points. As the centre is their mean, it
        // does not enlarge the box, and a cluster without points gets a box of zero size there.
        Enlighten::ClusterBounds box = {{input.center[0], input.center[1], input.center[2]},
                                        {input.center[0], input.center[1], input.center[2]}};
        for (uint32_t p = 0; p < input.pointCount; ++p)
            for (int axis = 0; axis < 3; ++axis)
            {
                box.min[axis] = std::min(box.min[axis], system.sortedPoints[input.firstPoint + p].position[axis]);
                box.max[axis] = std::max(box.max[axis], system.sortedPoints[input.firstPoint + p].position[axis]);
            }
        bounds.push_back(box);
    }
    Enlighten::ClusterAlbedoWorkspaceMaterialData materials = {
        {clusterCount, uint32_t(instances.size()), {0, 0}}, albedo.data(), emission.data(), instances.data()};

    std::vector<Enlighten::FormFactor> formFactors;
    // Both directions of a pair are computed, because the share differs with the areas of the two
    // clusters. Zero weights are left out. The work grows with the square of the cluster count.
    for (uint32_t receiver = 0; receiver < clusterCount; ++receiver)
        for (uint32_t sender = 0; sender < clusterCount; ++sender)
            if (sender != receiver)
                if (const float weight = ClusterFormFactor(system, receiver, sender); weight > 0)
                    formFactors.push_back({receiver, sender, weight, 0});

    // Negative sizes count as zero here, so the vectors can be sized before Resize is asked to
    // accept the dimensions.
    const uint32_t texelCount = uint32_t(std::max(system.width, 0)) * uint32_t(std::max(system.height, 0));
    std::vector<int32_t> texelClusters(texelCount);
    std::vector<Enlighten::TexelDirection> directions(texelCount);
    std::vector<uint32_t> chartIds(texelCount);
    // The texture is not freed by scope; it has to be released on each way out of this function.
    Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
    if (texture == nullptr || !texture->Resize(system.width, system.height))
    {
        if (texture != nullptr)
            texture->Release();
        error = "an output size is not two non-negative numbers";
        return false;
    }
    for (int32_t y = 0; y < system.height; ++y)
    {
        for (int32_t x = 0; x < system.width; ++x)
        {
            // Row by row, x running fastest; the texel arrays and the texture share this index.
            const size_t texel = size_t(y) * size_t(system.width) + size_t(x);
            int32_t chart = -1;
            const int32_t cluster = ClusterAtTexel(system, x, y, &chart);
            texelClusters[texel] = cluster;
            // A texel outside all charts gets -1, stored as 0xffffffff.
            chartIds[texel] = uint32_t(chart);
            // The texel keeps its initial direction and gets no colour here, but its chart has
            // been recorded above.
            if (cluster < 0)
                continue;
            ClusterNormal(system, size_t(cluster), directions[texel].direction);
            // The top byte is full and the first channel goes in the lowest. Channels are clamped
            // and rounded: an albedo of (1, 0.5, 0) gives 255, 128 and 0, packed as 0xff0080ff.
            uint32_t rgbx = 0xff000000u;
            for (int channel = 0; channel < 3; ++channel)
                rgbx |= uint32_t(std::clamp(system.clusters[size_t(cluster)].albedo[channel], 0.0f, 1.0f) * 255.0f + 0.5f)
                        << (8 * channel);
            texture->GetTexels()[texel] = rgbx;
        }
    }
    Enlighten::RadSystemCore core = {};
    std::memcpy(core.header.systemId, system.identifier, 16);
    core.header.outputWidth = system.width;
    core.header.outputHeight = system.height;
    core.header.clusterCount = clusterCount;
    core.header.formFactorCount = uint32_t(formFactors.size());
    core.header.texelCount = texelCount;
    core.texelClusters = texelClusters.data();
    core.clusterBounds = bounds.data();
    core.formFactors = formFactors.data();
    core.texelDirections = directions.data();

    // Every cluster sees every other: the runtime's visibility is one byte per pair.
    const std::vector<uint8_t> visibility(size_t(clusterCount) * clusterCount, 1);
    const uint8_t* id = system.identifier;
    // The chain stops at the first block that fails. The result is held in a variable so that the
    // texture, which one of the callbacks saves, can be released before returning.
    const bool stored =
        Store(
            files, id, "iws.neo",
            [&](Geo::IGeoStream& s) { return Enlighten::WriteInputWorkspace(workspace, s); }, error) &&
        Store(
            files, id, "vis",
            [&](Geo::IGeoStream& s)
            { return Enlighten::WriteVisibilityData(visibility.data(), int32_t(visibility.size()), s); },
            error) &&
        Store(
            files, id, "rsc.neo", [&](Geo::IGeoStream& s) { return Enlighten::WriteRadSystemCore(core, s); },
            error) &&
        Store(
            files, id, "caw",
            [&](Geo::IGeoStream& s)
            { return Enlighten::WriteClusterAlbedoWorkspaceMaterialData(materials, s); },
            error) &&
        Store(
            files, id, "rgb", [&](Geo::IGeoStream& s) { return texture->Save(s); }, error) &&
        Store(
            files, id, "ecm",
            [&](Geo::IGeoStream& s)
            {
                // The map is read at the albedo render size, twice the system's in each direction.
                const int32_t size[2] = {2 * system.width, 2 * system.height};
                // Twice the width and twice the height make four entries per system texel.
                std::vector<uint32_t> ids(size_t(4) * texelCount);
                // Halving the coordinates repeats each chart number over a 2 by 2 block: system
                // texel (1, 0) fills columns 2 and 3 of rows 0 and 1.
                for (int32_t y = 0; y < size[1]; ++y)
                    for (int32_t x = 0; x < size[0]; ++x)
                        ids[size_t(y) * size_t(size[0]) + size_t(x)] =
                            chartIds[size_t(y / 2) * size_t(system.width) + size_t(x / 2)];
                // Write reports how many elements it wrote, so two are expected for the size. An
                // empty map consists of the size alone.
                return s.Write(size, 4, 2) == 2 &&
                       (ids.empty() || s.Write(ids.data(), 4, ids.size()) == ids.size());
            },
            error);
    texture->Release();
    return stored;
}

// Takes the systems by reference to the finished list, and looks each named system up by its 16
// identifier bytes.
bool StoreProbeSet(const rapidjson::Value& description, const std::vector<System>& systems, GIDataFiles& files,
                   std::string& error)
{
    Enlighten::RadProbeSetCore core = {};
    if (!description.IsObject() || !description.HasMember("identifier") ||
        !ReadIdentifier(description["identifier"], core.header.probeSetId, error))
    {
        if (error.empty())
            error = "a probe set names its identifier";
        return false;
    }
    std::vector<Enlighten::SystemIdentifier> systemIds;
    // Parallel to systemIds; an index into both is what a weight stores as its system. The
    // pointers are into the caller's vector, which does not change during this call.
    std::vector<const System*> lit;
    if (const rapidjson::Value* names = ArrayMember(description, "systems"))
    {
        for (const rapidjson::Value& name : names->GetArray())
        {
            Enlighten::SystemIdentifier id = {};
            if (!ReadIdentifier(name, id.bytes, error))
                return false;
            const auto found = std::find_if(systems.begin(), systems.end(), [&](const System& s)
                                            { return std::memcmp(s.identifier, id.bytes, 16) == 0; });
            if (found == systems.end())
            {
                error = "a probe set's system is not described";
                return false;
            }
            systemIds.push_back(id);
            lit.push_back(&*found);
        }
    }
    std::vector<float> positions;
    if (const rapidjson::Value* described = ArrayMember(description, "positions"))
    {
        for (const rapidjson::Value& position : described->GetArray())
        {
            if (!position.IsArray() || position.Size() != 3)
            {
                error = "a probe position is three numbers";
                return false;
            }
            for (int axis = 0; axis < 3; ++axis)
                positions.push_back(position[axis].GetFloat());
            // The fourth component makes each probe 16 bytes, a stride that the probe count, the
            // distance lookup and the "pos" block below all depend on.
            positions.push_back(1.0f);
        }
    }
    const uint32_t probeCount = uint32_t(positions.size() / 4);
    // Each probe takes the clusters of its systems by inverse squared distance, normalised.
    std::vector<Enlighten::ProbeWeightRange> ranges;
    std::vector<Enlighten::ProbeWeight> weights;
    for (uint32_t probe = 0; probe < probeCount; ++probe)
    {
        // A probe's weights form one run in the shared list; the count is filled in once the run
        // is complete.
        Enlighten::ProbeWeightRange range = {uint32_t(weights.size()), 0};
        float total = 0;
        for (size_t s = 0; s < lit.size(); ++s)
        {
            for (size_t c = 0; c < lit[s]->inputClusters.size(); ++c)
            {
                // Adding 1 keeps the weight finite for a probe right at a cluster's centre.
                // Squared distances of 0 and 3 give 1 and 0.25, which become 0.8 and 0.2 once
                // divided by their total.
                const float weight = 1.0f / (1.0f + DistanceSquared(&positions[probe * 4], lit[s]->inputClusters[c].center));
                weights.push_back({uint32_t(s), uint32_t(c), weight, 0});
                total += weight;
            }
        }
        range.count = uint32_t(weights.size()) - range.first;
        // A probe whose systems have no clusters has a total of 0 and an empty run, so nothing is
        // divided.
        for (uint32_t w = range.first; total > 0 && w < range.first + range.count; ++w)
            weights[w].weight /= total;
        ranges.push_back(range);
    }
    // One array of ones serves as both the validity and the environment visibility, so it has to
    // outlive the write below.
    const std::vector<float> ones(probeCount, 1.0f);
    core.header.probeCount = probeCount;
    core.header.systemCount = uint32_t(systemIds.size());
    core.header.weightCount = uint32_t(weights.size());
    core.header.shOrder = 2;
    core.systems = systemIds.data();
    core.weightRanges = ranges.data();
    core.weights = weights.data();
    core.validity = const_cast<float*>(ones.data());
    core.environmentVisibility = const_cast<float*>(ones.data());
    const uint8_t* id = core.header.probeSetId;
    return Store(
               files, id, "rpc.neo",
               [&](Geo::IGeoStream& s) { return Enlighten::WriteRadProbeSetCore(core, s); }, error) &&
           Store(
               files, id, "pos",
               [&](Geo::IGeoStream& s)
               {
                   // A 4-byte count, then 16 bytes per probe: two probes make 36 bytes.
                   return s.Write(&probeCount, 4, 1) == 1 &&
                          (probeCount == 0 || s.Write(positions.data(), 16, probeCount) == probeCount);
               },
               error);
}
} // namespace

// Text that does not parse gives false, so the caller treats it as an ordinary description. Only
// the presence of "giData" is tested; BuildGIDataFiles also demands that it is an object.
bool IsGIDataDescription(const std::string& json)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    return !document.HasParseError() && document.IsObject() && document.HasMember("giData");
}

bool BuildGIDataFiles(const std::string& json, GIDataFiles& files, std::string& error)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("giData") ||
        !document["giData"].IsObject())
    {
        error = "a GI data description is an object with \"giData\"";
        return false;
    }
    const rapidjson::Value& data = document["giData"];
    std::vector<System> systems;
    if (const rapidjson::Value* described = ArrayMember(data, "systems"))
    {
        for (const rapidjson::Value& system : described->GetArray())
        {
            // Each system is read in place at the end of the list and stays there for the probe
            // sets. The list may move while it grows, so pointers into it are taken only after
            // this loop.
            systems.emplace_back();
            if (!ReadSystem(system, systems.back(), error) || !StoreSystem(systems.back(), files, error))
                return false;
        }
    }
    if (const rapidjson::Value* described = ArrayMember(data, "probeSets"))
        for (const rapidjson::Value& probeSet : described->GetArray())
            if (!StoreProbeSet(probeSet, systems, files, error))
                return false;
    return true;
}

// Writes the blocks one by one and stops at the first failure; files written before it stay in the
// folder.
bool WriteGIDataFiles(const GIDataFiles& files, const std::string& folder, std::string& error)
{
    for (const auto& [name, bytes] : files)
    {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::error_code ignored;
        // Names may contain folders, so the parent is made first. The outcome is ignored, because
        // a folder that is missing shows up as a failed write just below.
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (!WriteFileAndReadBack(path.string(), bytes.data(), bytes.size(), error))
            return false;
    }
    return true;
}
