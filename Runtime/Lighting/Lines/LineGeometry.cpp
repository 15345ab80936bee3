/*
 * Turns a polyline into a ribbon of vertex pairs, with optional round caps and corners.
 * BuildLineGeometry prepares points, sides, mitres and segment lengths in one temporary block,
 * then visits the stations in order and sets depth, colour and u on a shared writer.
 * EmitLineStation decides whether a station becomes a cap, a fan around a corner or a plain pair.
 * Whoever provides the buffer sizes it with GetLineGeometryVertexCount, whose formula must stay in
 * step with what the emitters write.
 */
#include "Runtime/Lighting/Lines/LineGeometry.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/Lighting/Lines/LinePoints.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLinePi = 3.14159265358979f;

// Rotates counterclockwise for positive angles: (1, 0) by half of pi gives (0, 1).
Vector2f RotatedLineSide(const Vector2f& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector2f(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Holds what the vertices of one station share; z, colour and u must be set before the station is
// emitted. The output pointer is the caller's own, held by reference.
struct StationWriter
{
    uint8_t*& out;
    const Matrix4x4f& fromLine;
    bool lit;
    float z;
    ColorRGBA8 color;
    float u;

    void Vertex(const Vector2f& at, float v, const Vector2f& side)
    {
        const Vector4f p(at.x, at.y, z, 1.0f);
        // The side vector is used only by lit vertices.
        if (lit)
            EmitLitLineVertex(out, fromLine, p, color, u, v, side);
        else
            EmitLineVertex(out, fromLine, p, color, u, v);
    }
};

// Half a circle of rim points around the station, from the +side edge to the -side edge.
void EmitLineCap(StationWriter& writer, const Vector2f& centre, const Vector2f& side, float h, int n, bool endCap)
{
    // The sign of z flips the direction of rotation and the order within each pair, so the start
    // and end caps swap behaviour when z is positive.
    const bool e = endCap != (writer.z > 0.0f);
    // Splits the half circle into n + 1 steps, giving n + 2 pairs: with n = 3 the step is a
    // quarter of pi and five pairs run from angle 0 to pi.
    const float step = (e ? -kLinePi : kLinePi) / float(n + 1);
    for (int k = 0; k <= n + 1; ++k)
    {
        const Vector2f r = RotatedLineSide(side, float(k) * step);
        const Vector2f rim(centre.x + r.x * h, centre.y + r.y * h);
        const float v = float(k) / float(n + 1);
        if (e)
        {
            writer.Vertex(centre, 0.5f, side);
            writer.Vertex(rim, v, side);
        }
        else
        {
            writer.Vertex(rim, v, side);
            writer.Vertex(centre, 0.5f, side);
        }
    }
}

void EmitLineCorner(StationWriter& writer, const LinePoints& line, size_t i, float w, float h, int n)
{
    const Vector2f& incoming = line.sides[i];
    const Vector2f& outgoing = line.sides[i + 1];
    // The difference of two angles can leave the range of half a turn either way, so it is wrapped
    // to take the short way round: from 170 to -170 degrees gives -340, which becomes 20.
    float turn = std::atan2(outgoing.y, outgoing.x) - std::atan2(incoming.y, incoming.x);
    if (turn > kLinePi)
        turn -= 2.0f * kLinePi;
    else if (turn < -kLinePi)
        turn += 2.0f * kLinePi;
    // Picks the edge that the fan pivots on from the direction of the turn; a positive z swaps it.
    float sigma = std::signbit(turn) ? 1.0f : -1.0f;
    if (writer.z > 0.0f)
        sigma = -sigma;
    const Vector4f& p = line.points[i];
    const Vector2f& m = line.miters[i - 1];
    const Vector2f pivot(p.x + sigma * m.x * h, p.y + sigma * m.y * h);
    // Divides by n, so the caller must pass at least 1. It emits n + 1 pairs.
    for (int k = 0; k <= n; ++k)
    {
        const Vector2f r = RotatedLineSide(incoming, float(k) * turn / float(n));
        // The rim is a full width w from the pivot, not h, because the pivot already sits half a
        // width off the line.
        const Vector2f rim(pivot.x + r.x * sigma * w, pivot.y + r.y * sigma * w);
        // Keeps v 1 and v 0 on the same edges as the neighbouring stations, whichever edge holds
        // the pivot.
        const bool rimFirst = sigma * w < 0.0f;
        const Vector2f& first = rimFirst ? rim : pivot;
        const Vector2f& second = rimFirst ? pivot : rim;
        // Lit corner pairs run their tangent across the pair.
        const Vector2f across(second.x - first.x, second.y - first.y);
        writer.Vertex(first, 1.0f, across);
        writer.Vertex(second, 0.0f, across);
    }
}

void EmitLineStation(StationWriter& writer, const LinePoints& line, size_t i, float w, int corners, int caps)
{
    const size_t P = line.stationCount;
    const float h = w * 0.5f;
    const Vector4f& p = line.points[i];
    const Vector2f centre(p.x, p.y);
    // Uses the side of the segment that leaves the station; the last station has none and takes
    // its own entry.
    const Vector2f& s = line.sides[std::min(i + 1, P - 1)];
    // On a closed line every emitted station is a joint; on an open one the two ends are not.
    const bool inner = line.closed || (i != 0 && i + 1 < P);
    if (inner && corners >= 1)
    {
        EmitLineCorner(writer, line, i, w, h, corners);
        return;
    }
    if (!inner)
    {
        // The start cap goes before the end pair and the end cap after it, so the strip runs on
        // without a break.
        if (i == 0 && caps >= 1)
            EmitLineCap(writer, centre, s, h, caps, false);
        writer.Vertex(Vector2f(p.x - s.x * h, p.y - s.y * h), 1.0f, s);
        writer.Vertex(Vector2f(p.x + s.x * h, p.y + s.y * h), 0.0f, s);
        if (i + 1 == P && caps >= 1)
            EmitLineCap(writer, centre, s, h, caps, true);
        return;
    }
    // A segment shorter than the half width would fold the ribbon: share the neighbouring joint's mitre.
    Vector2f m = line.miters[i - 1];
    // The test i + 2 < P also keeps miters[i] within its P - 2 entries. With w = 2, h is 1, so a
    // following segment of 0.4 averages the two mitres.
    if (h > line.segmentLengths[i + 1] && i + 2 < P)
        m = Vector2f((m.x + line.miters[i].x) * 0.5f, (m.y + line.miters[i].y) * 0.5f);
    else if (i >= 2 && h > line.segmentLengths[i] && (!line.closed || i + 2 < P))
        m = Vector2f((line.miters[i - 2].x + m.x) * 0.5f, (line.miters[i - 2].y + m.y) * 0.5f);
    // The signs are opposite to those of the end pairs: v 1 lies at +m here but at -s there.
    writer.Vertex(Vector2f(p.x + m.x * h, p.y + m.y * h), 1.0f, s);
    writer.Vertex(Vector2f(p.x - m.x * h, p.y - m.y * h), 0.0f, s);
}
} // namespace

size_t GetLineGeometryVertexCount(const LineParameters& parameters, size_t stationCount)
{
    const size_t corners = size_t(std::max(parameters.numCornerVertices, 0));
    // Each station has one pair, and each of the stationCount - 2 joints adds one per corner
    // vertex. Four stations with 2 corner and 3 cap vertices give 2 * (4 + 2 * 2) = 16, plus 4 * 3
    // + 8 = 20 for both caps, 36 in all.
    size_t count = 2 * (stationCount + corners * (stationCount - 2));
    if (parameters.numCapVertices >= 1)
        count += 4 * size_t(parameters.numCapVertices) + 8;
    return count;
}

void BuildLineGeometry(uint8_t*& out, const LineParameters& parameters, const Matrix4x4f& toLine,
                       const Matrix4x4f& fromLine, const Vector3f* positions, size_t count, bool closed)
{
    // A closed line gets one extra station at each end, so that each real point has neighbours on
    // both sides; only stations 1 to count are emitted.
    const size_t P = closed ? count + 2 : count;
    if (P < 2)
        return;
    // The four working arrays in one temporary block.
    const size_t pointBytes = P * sizeof(Vector4f);
    // Rounded up to 8 bytes so that the vectors after it stay aligned: five floats take 24 bytes
    // instead of 20.
    const size_t lengthBytes = (P * sizeof(float) + 7) & ~size_t(7);
    const size_t sideBytes = P * sizeof(Vector2f);
    // Two stations have no joint, but room for one mitre is still reserved.
    const size_t miterBytes = std::max<size_t>(P - 2, 1) * sizeof(Vector2f);
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(pointBytes + lengthBytes + sideBytes + miterBytes, 16,
                                                             kMemTempAlloc, kAllocateOptionMayFail));
    // On failure nothing is written and out stays where it was.
    if (block == nullptr)
        return;
    LinePoints line{reinterpret_cast<Vector4f*>(block), reinterpret_cast<float*>(block + pointBytes),
                    reinterpret_cast<Vector2f*>(block + pointBytes + lengthBytes),
                    reinterpret_cast<Vector2f*>(block + pointBytes + lengthBytes + sideBytes), P,
                    parameters.alignment, closed};
    const float total = PrepareLinePoints(line, toLine, positions);

    const int mode = parameters.textureMode;
    const bool bySegment = mode == 2 || mode == 3;
    const float segments = float(P - 1);
    const float step = 1.0f / segments;
    // Scales u only. On an open line of 5 points and length 8, a station 2 at distance 2 gets u
    // 0.25 in mode 0, 2 in mode 1, 0.5 in mode 2 and 2 in mode 3.
    const float uScale = mode == 3 ? segments : (mode == 1 ? total : 1.0f);
    float distance = 0.0f;
    const size_t first = closed ? 1 : 0;
    const size_t last = closed ? count : count - 1;
    StationWriter writer{out, fromLine, parameters.generateLightingData, 0.0f, ColorRGBA8(), 0.0f};
    for (size_t i = first; i <= last; ++i)
    {
        float x;
        if (bySegment)
            x = float(i) * step;
        else
        {
            // segmentLengths[i] is the segment that ends at station i, so the sum is the distance
            // up to this station.
            distance += line.segmentLengths[i];
            x = distance / total;
        }
        // Colour and width follow the same x as u, so the texture mode also moves the gradient and
        // the width curve along the line.
        const float t = std::clamp(x, 0.0f, 1.0f);
        writer.u = uScale * x;
        writer.color = parameters.colorGradient.EvaluateColor32(t);
        writer.z = line.points[i].z;
        const float w = parameters.widthCurve.Evaluate(t) * parameters.widthMultiplier;
        EmitLineStation(writer, line, i, w, parameters.numCornerVertices, parameters.numCapVertices);
    }
    FreeWithLabel(block, kMemTempAlloc);
}
