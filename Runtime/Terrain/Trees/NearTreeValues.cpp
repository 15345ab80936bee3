/*
 * Turns one tree instance, its prototype, the camera direction and the wind into the shader values
 * of a tree drawn as a mesh. ComputeTreeDrawLimits derives the cross-fade band from three
 * distances, and ComputeTreeFade turns a tree's squared distance into a weight within it.
 * ComputeNearTreeValues lets that weight drive bending, squashing and shadows together, and
 * WriteNearTreeProperties puts the result into a property sheet. Only the property ids are kept
 * between calls.
 */
#include "Runtime/Terrain/Trees/NearTreeValues.h"

#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Wind/Noise2D.h"
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kDegToRad = 3.14159265358979f / 180.0f;

struct NearTreeNames
{
    int32_t bend, color, scale, squashNormal, squashAmount, wind;
};

const NearTreeNames& NearTreePropertyNames()
{
    static const NearTreeNames names = {
        FastPropertyName::IDFromString("_TerrainEngineBendTree"),
        FastPropertyName::IDFromString("_TreeInstanceColor"),
        FastPropertyName::IDFromString("_TreeInstanceScale"),
        FastPropertyName::IDFromString("_SquashPlaneNormal"),
        FastPropertyName::IDFromString("_SquashAmount"),
        FastPropertyName::IDFromString("_Wind"),
    };
    return names;
}

// The axis must have unit length, except at angle 0, where the sine is 0 and the result is the
// identity whatever the axis.
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}
} // namespace

TreeDrawLimits ComputeTreeDrawLimits(float treeDistance, float billboardDistance, float crossFade)
{
    TreeDrawLimits limits;
    limits.billboardStart = std::min(treeDistance, billboardDistance);
    // The band never reaches past the tree distance: distances 2000 and 50 with cross-fade 5 give
    // fade 5 and limit 55, but 52 and 50 leave a fade of only 2.
    limits.fade = crossFade < 0 ? 0.0f : std::min(treeDistance - limits.billboardStart, crossFade);
    limits.limit = limits.billboardStart + limits.fade;
    return limits;
}

float ComputeTreeFade(const TreeDrawLimits& limits, float s)
{
    // Without a band there is nothing to divide by; trees keep full shape right up to the limit.
    if (limits.fade <= 1e-6f)
        return 1.0f;
    const float e = std::min(std::max((limits.limit - std::sqrt(s)) / limits.fade, 0.0f), 1.0f);
    // Smoothstep: with limit 55 and fade 5, a tree at distance 51 has e = 0.8 and gets 0.896.
    return 3.0f * e * e - 2.0f * e * e * e;
}

void ComputeNearTreeValues(const NearTreeInput& input, NearTreeValues& out)
{
    const TreeInstance& instance = *input.instance;
    const PreparedTreePrototype& prototype = *input.prototype;
    const Vector3f& p = input.worldPosition;
    const float w = instance.widthScale;
    const float h = instance.heightScale;
    const float f = input.fade;

    // Tint × (baked light + 1) in 8-bit arithmetic.
    const ColorRGBA8& c = instance.color;
    const ColorRGBA8& l = instance.lightmapColor;
    // Adding 1 lets full light keep the colour: 255 × 256 >> 8 is 255, while light 127 gives 127.
    out.tint = ColorRGBA(float((c.r * (l.r + 1)) >> 8) / 255.0f, float((c.g * (l.g + 1)) >> 8) / 255.0f,
                         float((c.b * (l.b + 1)) >> 8) / 255.0f, float((c.a * (l.a + 1)) >> 8) / 255.0f);

    WindBoundsKey bounds;
    bounds.center = p;
    bounds.extents =
        Vector3f(w * prototype.boundsExtents.x, h * prototype.boundsExtents.y, w * prototype.boundsExtents.z);
    const Vector4f W = SumSimpleWind(bounds, input.time);
    out.wind = W;

    const float n = std::sqrt(W.x * W.x + W.z * W.z);
    Vector3f axis;
    float strength;
    if (n > 1e-5f)
    {
        // Horizontal and at right angles to the wind, so the tree leans along it; dividing by n
        // gives the unit length AxisAngle needs.
        axis = Vector3f(W.z / n, 0, -W.x / n);
        strength = n;
    }
    else
    {
        axis = Vector3f(W.z, 0, 1);
        strength = 0;
    }

    const float t = input.time;
    const float nx = Noise2D(p.x * 0.22f - t * 4.7f, p.x * 9.005f);
    const float nz = Noise2D(p.z * 0.22f - t * 4.3f, p.z * 9.005f);
    // At fade 0 both rotations vanish, so the tree stands upright at the limit.
    const float k = f * prototype.bendFactor;
    const float a = k * kDegToRad * W.w;
    const Quaternionf noise =
        EulerToQuaternion(Vector3f((nx + 0.69f) / 1.483f * 0.7f * a, 0.0f, (nz + 0.69f) / 1.483f * 0.5f * a),
                          kDefaultRotationOrder);
    // The noise rotation is applied first, then the lean along the wind.
    const Quaternionf bend = AxisAngle(axis, k * 7.0f * kDegToRad * strength);
    QuaternionToMatrix4x4(bend * noise, out.bend);

    out.scale =
        Vector4f(w * prototype.prefabScale.x, h * prototype.prefabScale.y, w * prototype.prefabScale.z, 1.0f);
    out.squashPlaneNormal = Vector4f(input.cameraForward.x, input.cameraForward.y, input.cameraForward.z,
                                     prototype.billboardWidth * w * 0.5f * input.verticalFactor);
    // Runs from 0.04 at the limit to 1 outside the band, so the mesh never becomes completely
    // flat.
    out.squashAmount = f + (1.0f - f) * 0.04f;
    out.shadows = f >= 1.0f;
}

void WriteNearTreeProperties(ShaderPropertySheet& sheet, const NearTreeValues& values, bool linearColorSpace)
{
    const NearTreeNames& names = NearTreePropertyNames();
    ColorRGBA tint = values.tint;
    if (linearColorSpace)
        tint = ColorRGBA(GammaToLinear(tint.r), GammaToLinear(tint.g), GammaToLinear(tint.b), tint.a);
    sheet.SetMatrix(names.bend, values.bend);
    sheet.SetVector(names.color, Vector4f(tint.r, tint.g, tint.b, tint.a));
    sheet.SetVector(names.scale, values.scale);
    sheet.SetVector(names.squashNormal, values.squashPlaneNormal);
    sheet.SetFloat(names.squashAmount, values.squashAmount);
    sheet.SetVector(names.wind, values.wind);
    sheet.ComputeHash();
}
