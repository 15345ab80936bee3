/*
 * Turns simulated particles into quads of four vertices, in a fixed layout or a custom one
 * assembled from vertex streams. WriteParticleQuads decides between a fast and a general path, and
 * SelectQuadWriter maps render mode, alignment and 3D rotation to one instantiation of WriteQuads.
 * That function copies its inputs into a constants struct, then loops over the draw order, where
 * an optional sort record names the source particle for slot n. Per particle, corners and normals
 * come first, then sheet frames and flips. Vertices are placed by draw slot, while particle data,
 * colours and stream records are read by source index.
 */
#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"

#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Allocation unit of the stream record scratch memory: asking for these instead of bytes gives the
// records 16-byte alignment.
struct alignas(16) StreamRecordWords
{
    float words[4];
};

// How a member places its corners.
enum QuadShape
{
    // Billboards on a frame fixed for the call: the view's, the world's or the system's axes.
    kShapeAlignedBillboard,
    // The frame is rebuilt per particle from the direction camera to particle.
    kShapeFacingBillboard,
    // The frame is rebuilt per particle from its direction of travel.
    kShapeVelocityBillboard,
    // A strip from the particle's position back along its camera-space velocity, turned about that
    // line towards the eye.
    kShapeStretch,
    // The fast path lays horizontal and vertical quads alike: only the prepared axes differ.
    kShapeHorizontal,
    kShapeVertical,
};

// Two salts let one particle seed yield separate draws for the U and the V flip.
constexpr uint32_t kFlipUSalt = 693089735u;
constexpr uint32_t kFlipVSalt = 13945730u;

// Zero for a vector too short to have a direction.
[[gnu::always_inline]] inline Vector3f QuadNormalize(const Vector3f& v)
{
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // Written as a negated comparison so that a NaN length also takes the zero branch.
    if (!(sq > 1e-30f))
        return {0, 0, 0};
    return v * ParticleRsqrt(sq);
}

// Same threshold as QuadNormalize, but for frame axes, where a zero vector would flatten the quad:
// the caller supplies a unit axis to use instead.
[[gnu::always_inline]] inline Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(sq > 1e-30f))
        return fallback;
    return v * ParticleRsqrt(sq);
}

void StoreFloats(uint8_t* at, const float* values, size_t count)
{
    // Copying bytes puts no alignment demand on the destination, which is an arbitrary offset
    // inside a record or vertex.
    std::memcpy(at, values, count * sizeof(float));
}

void StoreVector(uint8_t* at, const Vector3f& v)
{
    const float f[3] = {v.x, v.y, v.z};
    StoreFloats(at, f, 3);
}

Vector3f CameraAxisColumn(const Matrix4x4f& m, int column)
{
    return {m.Get(0, column), m.Get(1, column), m.Get(2, column)};
}

// Both corner tables share one order: top left, top right, bottom right, bottom left. Corner 2 is
// opposite corner 0 and corner 3 opposite corner 1, which is why an unpivoted quad needs just two
// offsets and their negatives.
constexpr float kQuadCornerUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
constexpr float kQuadCornerLocal[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

// What every particle of a call reads alike, copied out of the inputs: the vertex stores go through
// pointers that could alias them, and would otherwise have each one read again per particle.
struct QuadConstants
{
    Matrix4x4f toWorld;
    Matrix4x4f toCamera;
    Matrix4x4f view;
    // S: the frame carrying quad (or camera-space) offsets to world.
    Vector3f frame[3];
    // Stretch maps camera space back unscaled.
    Vector3f cameraAxes[3];
    Vector3f cameraPosition;
    Vector3f cameraUp;
    Vector3f cameraVelocity;
    Vector3f axisA, axisB;
    Vector3f systemScale;
    Vector3f pivot;
    Vector3f facing;
    // Dotted with (x, y, z, 1) of the particle's position in its own simulation space, before
    // toWorld is applied.
    float depthRow[4];
    // Size limits that grow linearly with depth: limit = offset + slope * depth. A negative lower
    // limit collapses the quad, a negative upper limit means no upper limit.
    float minOffset, minSlope, maxOffset, maxSlope;
    float normalSpread;
    float cameraVelocityScale, velocityScale, lengthScale;
    float frameCount;
    float tileSize[2];
    // Bits as read here: 30 turns on sheet frames, 31 random flips, 24 sends the frame to the
    // first coordinate set and 25 the following frame to the second. The low twelve bits hold the
    // number of tiles across.
    uint32_t sheetBits;
    uint32_t tilesX;
    float flipU, flipV;
    const SpriteUVRecord* sprites;
    uint32_t spriteCount;
    bool spriteMode;
    bool secondSet;
    // Particles outside world space are carried over; sheets and flips change the coordinates.
    bool moved;
    bool sheet;
    // These pointers borrow the arrays of the particle buffer and the scratch, so both must stay
    // alive and unresized while the constants are in use.
    const float *px, *py, *pz;
    const float *vx, *vy, *vz, *mx, *my, *mz;
    // sizeY points at the X sizes when the buffer has no separate Y sizes, so it can be read
    // without a check.
    const float *sizeX, *sizeY;
    const float *rx, *ry, *rz;
    const float* ages;
    const uint32_t* seeds;
    // May be null; bit 30 of sheetBits is then cleared, and the sprite lookup in ComputeQuad falls
    // back to frame 0.
    const float* frames;
    const ColorRGBA8* colors;
    // Null means draw order equals buffer order.
    const ParticleSortRecord* order;
};

template <int kShape>
QuadConstants MakeQuadConstants(const ParticleRenderData& data, const ParticleWriterSettings& settings,
                                const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, bool custom)
{
    const ParticleVectorArrays& size = buffer.HasScaledSize() ? buffer.scaledSize : buffer.birthSize;
    QuadConstants k;
    k.toWorld = data.particleToWorld;
    k.toCamera = data.particleToCamera;
    k.view = data.viewMatrix;

    // The base frame: the camera's for every mode but billboards, which follow their alignment.
    Matrix4x4f identity;
    identity.SetIdentity();
    const bool aligned = kShape == kShapeAlignedBillboard;
    // World, local and view alignment differ in nothing but this matrix, so they share one shape.
    // The facing and velocity shapes build their own axes per particle and do not read the
    // resulting frame.
    const Matrix4x4f& base = !aligned                              ? data.cameraToWorld
                             : settings.renderAlignment == kParticleAlignWorld ? identity
                             : settings.renderAlignment == kParticleAlignLocal ? data.systemRotation
                                                                               : data.cameraToWorld;
    const float rowScale[3] = {data.systemScale.x, data.systemScale.z, data.systemScale.y};
    for (int column = 0; column < 3; ++column)
    {
        k.frame[column] = {base.Get(0, column) * rowScale[0], base.Get(1, column) * rowScale[1],
                           base.Get(2, column) * rowScale[2]};
        k.cameraAxes[column] = CameraAxisColumn(data.cameraToWorld, column);
    }
    k.cameraPosition = data.cameraToWorld.GetPosition();
    k.cameraUp = k.cameraAxes[1];
    k.cameraVelocity = data.cameraVelocity;
    k.axisA = data.billboardAxisA;
    k.axisB = data.billboardAxisB;
    k.systemScale = data.systemScale;
    k.pivot = settings.pivot;
    k.facing = data.normalFacing;
    for (int c = 0; c < 4; ++c)
        k.depthRow[c] = data.depthRow[c];
    k.minOffset = data.minSizeOffset;
    k.minSlope = data.minSizeSlope;
    k.maxOffset = data.maxSizeOffset;
    k.maxSlope = data.maxSizeSlope;
    k.normalSpread = data.normalSpread;
    k.cameraVelocityScale = settings.cameraVelocityScale;
    k.velocityScale = settings.velocityScale;
    k.lengthScale = settings.lengthScale;
    k.frameCount = data.frameCount;
    k.tileSize[0] = data.tileSize[0];
    k.tileSize[1] = data.tileSize[1];
    // Frames without a frame array would read nothing; flips need none.
    k.sheetBits = scratch.animationFrames != nullptr ? data.textureSheetBits : data.textureSheetBits & ~(1u << 30);
    k.tilesX = data.textureSheetBits & 0xFFFu;
    k.flipU = data.flipU;
    k.flipV = data.flipV;
    // An empty sprite table must switch this off: SpriteAt clamps to spriteCount - 1 and needs at
    // least one entry.
    k.spriteMode = data.uvMode == 1 && data.sprites != nullptr && data.spriteCount != 0;
    k.sprites = data.sprites;
    k.spriteCount = data.spriteCount;
    // Tests the masked bits, so without a frame array there is no second set. The fixed layout has
    // a single coordinate pair and never asks for one.
    k.secondSet = custom && (k.sheetBits & (1u << 30)) != 0 && (k.sheetBits & (1u << 25)) != 0;
    // True if bit 30 or bit 31 is set, that is, when coordinates differ from the default corners.
    k.sheet = (k.sheetBits & (3u << 30)) != 0;
    // A bytewise comparison: a matrix that equals identity but holds a negative zero counts as
    // moved, which costs a multiplication and does not change the position.
    k.moved = std::memcmp(data.particleToWorld.m_Data, identity.m_Data, sizeof(identity.m_Data)) != 0;
    k.px = buffer.position.x.data();
    k.py = buffer.position.y.data();
    k.pz = buffer.position.z.data();
    k.vx = buffer.velocity.x.data();
    k.vy = buffer.velocity.y.data();
    k.vz = buffer.velocity.z.data();
    k.mx = buffer.moduleVelocity.x.data();
    k.my = buffer.moduleVelocity.y.data();
    k.mz = buffer.moduleVelocity.z.data();
    k.sizeX = size.x.data();
    k.sizeY = buffer.Has3DSize() ? size.y.data() : size.x.data();
    k.rx = buffer.rotation.x.data();
    k.ry = buffer.rotation.y.data();
    k.rz = buffer.rotation.z.data();
    k.ages = buffer.agePercent.data();
    k.seeds = buffer.particleSeed.data();
    k.frames = scratch.animationFrames;
    k.colors = scratch.colors;
    k.order = scratch.order;
    return k;
}

struct Quad
{
    Vector3f center;
    Vector3f corners[4];
    Vector3f normals[4];
    // The sheet frame's corners and the next frame's (custom layout), and the flip permutation.
    float uv[4][2];
    float uvNext[4][2];
    int perm[4];
};

// floor, corrected for negatives.
float FloorOf(float x)
{
    // The cast truncates towards zero, so -1.5 gives -1, which is above x and is lowered to -2.
    // The value has to fit an int32_t, since the conversion is undefined outside that range.
    const float c = float(int32_t(x));
    return c > x ? c - 1.0f : c;
}

const SpriteUVRecord& SpriteAt(const QuadConstants& k, float frame)
{
    // Out-of-range frames stick to the ends: with 4 sprites, frame 7 reads entry 3 and frame -1
    // reads entry 0.
    const int32_t index = std::clamp(int32_t(frame), int32_t(0), int32_t(k.spriteCount) - 1);
    return k.sprites[index];
}

// The corners of one sheet frame, (uLeft, vTop), (uRight, vTop), (uRight, vBottom), (uLeft, vBottom).
void SheetCorners(const QuadConstants& k, float frame, float out[4][2])
{
    float uLeft, uRight, vBottom, vTop;
    if (k.spriteMode)
    {
        const SpriteUVRecord& sprite = SpriteAt(k, frame);
        uLeft = sprite.uMin;
        vBottom = sprite.vMin;
        uRight = sprite.uMax;
        vTop = sprite.vMax;
    }
    else
    {
        // Row 0 is the top of the texture, so v falls as the row grows. With 4 x 2 tiles (tileSize
        // 0.25, 0.5), frame 5 gives row floor(1.25) = 1 and column 5 - 4 = 1, hence u from 0.25 to
        // 0.5 and v from 0 to 0.5.
        const float row = FloorOf(frame * k.tileSize[0]);
        const float column = frame - float(k.tilesX) * row;
        uLeft = column * k.tileSize[0];
        vBottom = (1.0f - k.tileSize[1]) - row * k.tileSize[1];
        uRight = uLeft + k.tileSize[0];
        vTop = vBottom + k.tileSize[1];
    }
    const float corners[4][2] = {{uLeft, vTop}, {uRight, vTop}, {uRight, vBottom}, {uLeft, vBottom}};
    std::memcpy(out, corners, sizeof(corners));
}

// Only for sheets and flips: the default corners need no per-particle work.
void ComputeQuadTexCoords(const QuadConstants& k, size_t i, Quad& quad)
{
    // Defaults go in first because each step below is optional: flips may be on without a sheet,
    // or a sheet may feed just one of the two sets.
    std::memcpy(quad.uv, kQuadCornerUVs, sizeof(quad.uv));
    std::memcpy(quad.uvNext, kQuadCornerUVs, sizeof(quad.uvNext));
    for (int j = 0; j < 4; ++j)
        quad.perm[j] = j;
    if ((k.sheetBits & (1u << 30)) != 0)
    {
        // Frames are stored as a fraction of the animation: 0.5 with a frameCount of 8 is frame 4.
        // Bit 30 guarantees that the frame array is not null.
        const float frame = FloorOf(k.frames[i] * k.frameCount);
        if ((k.sheetBits & (1u << 24)) != 0)
            SheetCorners(k, frame, quad.uv);
        if (k.secondSet)
        {
            // Sprites wrap to the first entry, as SpriteAt would otherwise clamp and repeat the
            // last one. Grid frames are not wrapped; their coordinates simply continue by the tile
            // arithmetic.
            float next = frame + 1.0f;
            if (k.spriteMode && next >= k.frameCount)
                next = 0.0f;
            SheetCorners(k, next, quad.uvNext);
        }
    }
    if ((k.sheetBits & (1u << 31)) != 0)
    {
        const uint32_t seed = k.seeds[i];
        // The draw depends on the seed and salt alone, so a given seed yields the same flips each
        // time. With flipU 0.25, a draw of 0.1 flips and one of 0.6 does not.
        const int fu = k.flipU > ModuleRandom01(seed, kFlipUSalt) ? 1 : 0;
        const int fv = k.flipV > ModuleRandom01(seed, kFlipVSalt) ? 1 : 0;
        // XOR with 1 swaps left and right, XOR with 3 swaps top and bottom. A U flip alone gives
        // {1, 0, 3, 2}, a V flip alone {3, 2, 1, 0} and both together {2, 3, 0, 1}.
        quad.perm[0] = fu ^ (3 * fv);
        quad.perm[1] = (fu ^ 1) ^ (3 * fv);
        quad.perm[2] = fu ^ 2 ^ (3 * fv);
        quad.perm[3] = quad.perm[0] ^ 3;
    }
}

// Columns of Ry(-y) Rx(-x) Rz(-z).
[[gnu::always_inline]] inline void RotationColumns3D(float x, float y, float z, Vector3f columns[3])
{
    // The angles are negated to agree with the planar code: for x = y = 0 the first two columns
    // become (cos z, -sin z, 0) and (sin z, cos z, 0), the same mix of axes that ComputeQuad uses
    // for R1 and R2 without 3D rotation.
    float sx, cx, sy, cy, sz, cz;
    ParticleSinCos(-x, sx, cx);
    ParticleSinCos(-y, sy, cy);
    ParticleSinCos(-z, sz, cz);
    // Ry Rx first, then times Rz's columns (cz, sz, 0) and (-sz, cz, 0); Rz's third column is z itself.
    const Vector3f yx0{cy, 0, -sy};
    const Vector3f yx1{sy * sx, cx, cy * sx};
    const Vector3f yx2{sy * cx, -sx, cy * cx};
    columns[0] = yx0 * cz + yx1 * sz;
    columns[1] = yx0 * -sz + yx1 * cz;
    columns[2] = yx2;
}

[[gnu::always_inline]] inline void SetSpreadNormals(const QuadConstants& k, const Vector3f& e0, const Vector3f& e1, Quad& quad)
{
    // Without spread every corner faces alike, and the two normalisations would only scale zero.
    if (k.normalSpread == 0.0f)
    {
        for (Vector3f& normal : quad.normals)
            normal = k.facing;
        return;
    }
    // e0 and e1 are the offsets of corners 0 and 1; the opposite corners lean the other way. A
    // collapsed quad has zero offsets, so its normals fall back to the plain facing. The sums are
    // not normalised again.
    const Vector3f n0 = QuadNormalize(e0) * k.normalSpread;
    const Vector3f n1 = QuadNormalize(e1) * k.normalSpread;
    quad.normals[0] = k.facing + n0;
    quad.normals[1] = k.facing + n1;
    quad.normals[2] = k.facing - n0;
    quad.normals[3] = k.facing - n1;
}

template <bool kGeneral, int kShape, bool k3D>
[[gnu::always_inline]] inline void ComputeQuad(const QuadConstants& k, size_t i, Quad& quad)
{
    // kGeneral adds pivot, separate Y size and sprite scale; k3D adds rotation about x and y and
    // matters to the billboard shapes alone. The index i is the source index, not the draw slot.
    // The texture fields of the quad are left untouched.
    const Vector3f local{k.px[i], k.py[i], k.pz[i]};
    const Vector3f pW = k.moved ? k.toWorld.MultiplyPoint3(local) : local;
    quad.center = pW;

    const float rawX = k.sizeX[i];
    const float rawY = kGeneral ? k.sizeY[i] : rawX;
    float sizeX = rawX, sizeY = rawY;
    float px = 0, py = 0, pz = 0;
    if constexpr (kGeneral)
    {
        // The pivot scales with the raw size, before sprite scale and screen limits. With pivot.x
        // 0.5 and size 2, px is 1, equal to the unlimited half width, so the left edge lands on
        // the particle's position.
        px = k.pivot.x * rawX;
        py = k.pivot.y * rawY;
        pz = k.pivot.z * rawX;
        if (k.spriteMode)
        {
            // The sprite's scale changes the size before the limits are applied, and its own pivot
            // is a fraction of that scaled size. It is added to the pivot from the settings.
            const SpriteUVRecord& sprite = SpriteAt(k, FloorOf((k.frames != nullptr ? k.frames[i] : 0.0f) *
                                                               k.frameCount));
            sizeX *= sprite.scaleX;
            sizeY *= sprite.scaleY;
            px += sprite.pivotX * sizeX;
            py += sprite.pivotY * sizeY;
        }
    }

    // Half sizes within the on-screen limits at the particle's depth, keeping the aspect ratio.
    const float depth =
        k.depthRow[0] * local.x + k.depthRow[1] * local.y + k.depthRow[2] * local.z + k.depthRow[3];
    // The larger side is the one held to the limits. The floor keeps the division by m below
    // defined for a size of zero.
    const float m = std::max(std::max(sizeX, sizeY), 1e-6f);
    // With offset 0 and slope 0.1, a particle at depth 20 has a lower limit of 2, so size 1 is
    // raised to 2 and h becomes 1. The upper limit is applied last and wins if the two conflict.
    const float lo = k.minOffset + k.minSlope * depth;
    const float hi = k.maxOffset + k.maxSlope * depth;
    float h = lo >= 0.0f ? std::max(m, lo) * 0.5f : 0.0f;
    if (hi >= 0.0f)
        h = std::min(h, hi * 0.5f);
    // Expired particles keep their four vertices but get zero extent, so the output stays at four
    // vertices per slot and nothing has to be compacted.
    const bool alive = k.ages[i] < 100.0f;
    float hx, hy;
    if constexpr (kGeneral)
    {
        // One ratio for both sides: a 4 x 2 particle limited to 2 has m = 4, h = 1 and ratio 0.25,
        // so the half sizes are 1 and 0.5.
        const float ratio = h / m;
        hx = alive ? sizeX * ratio : 0.0f;
        hy = alive ? sizeY * ratio : 0.0f;
    }
    else
    {
        // size x (h / m) without the division: m is the size itself unless the size is below the floor.
        const float scaled = sizeX >= 1e-6f ? h : sizeX * (h * 1e6f);
        // Below the floor, h stems from 1e-6 and is scaled back down: for size 5e-7 without limits
        // h is 5e-7, h * 1e6 is 0.5 and the result 2.5e-7, half the size.
        hx = hy = alive ? scaled : 0.0f;
    }

    const float r = k.rz[i];
    if constexpr (kShape == kShapeStretch)
    {
        // The simulated and the module-driven velocities are separate arrays; their sum is the
        // motion that is drawn.
        const Vector3f velocity{k.vx[i] + k.mx[i], k.vy[i] + k.my[i], k.vz[i] + k.mz[i]};
        const Vector3f Pc = k.view.MultiplyPoint3(pW);
        const Vector3f vc =
            k.toCamera.MultiplyVector3(velocity) - k.cameraVelocity * (k.cameraVelocityScale * k.systemScale.x);
        const float sq = vc.x * vc.x + vc.y * vc.y + vc.z * vc.z;
        const float inv = sq > 1e-30f ? ParticleRsqrtEstimate(sq) * 1.0019569f : 0.0f;
        // Multiplied by vc, the first term gives a length proportional to speed and the second a
        // fixed length, as inv cancels the speed. At speed 4, with velocityScale 0.1, lengthScale
        // 2, rawY 0.5 and unit system scale, stretch is 0.1 + 0.25 = 0.35 and the strip 1.4 long.
        // It uses rawY, so the screen limits affect the width and not the length.
        const float stretch = k.velocityScale + k.lengthScale * k.systemScale.x * rawY * inv;
        Vector3f head = kGeneral ? Pc + vc * (2.0f * k.pivot.y * rawY * inv) : Pc;
        Vector3f tail = head - vc * stretch;
        // The x and y parts of tail cross head, with the eye at the origin of camera space. That
        // vector is perpendicular to both sight lines, so the strip shows its width to the viewer;
        // dropping z keeps the width in the camera's plane.
        float wx = head.z * tail.y - head.y * tail.z;
        float wy = head.x * tail.z - head.z * tail.x;
        const float wsq = wx * wx + wy * wy;
        // A strip that points straight at the eye, or has no length, has no usable side direction
        // and gets zero width.
        const float wscale = wsq > 1e-30f ? ParticleRsqrt(wsq) * hx : 0.0f;
        wx *= wscale;
        wy *= wscale;
        if constexpr (kGeneral)
        {
            // wx and wy already measure half the width, so a pivot.x of 0.5 shifts the strip by
            // exactly that half width.
            const Vector3f shift{2.0f * k.pivot.x * wx, 2.0f * k.pivot.x * wy, 0};
            head = head + shift;
            tail = tail + shift;
        }
        const Vector3f W = k.frame[0] * wx + k.frame[1] * wy;
        const Vector3f camera = k.cameraPosition;
        auto toWorld = [&](const Vector3f& c) {
            return camera + k.cameraAxes[0] * c.x + k.cameraAxes[1] * c.y + k.cameraAxes[2] * c.z;
        };
        // Without a pivot the head is the particle itself, so its world position is reused instead
        // of being carried to camera space and back.
        const Vector3f headW = kGeneral ? toWorld(head) : pW;
        const Vector3f tailW = toWorld(tail);
        // Corners 0 and 3 sit at the head, 1 and 2 at the tail, so with the default coordinates u
        // runs from 0 at the head to 1 at the tail.
        quad.corners[0] = headW + W;
        quad.corners[1] = tailW + W;
        quad.corners[2] = tailW - W;
        quad.corners[3] = headW - W;
        // Bent across the width: corners 0 and 1 one way, 2 and 3 the other.
        SetSpreadNormals(k, W, W, quad);
    }
    else if constexpr (kShape == kShapeHorizontal || kShape == kShapeVertical)
    {
        float sp, cp;
        // The corners are taken at r plus 45 degrees, and c1 is the same point a quarter turn
        // further on, so one sine and cosine serve both. At r = 0 with half sizes 1, c0 is 0.7071
        // * (A + B) and c1 is 0.7071 * (B - A); the lengths of the prepared axes therefore count
        // towards the final size.
        ParticleSinCos(r + 0.7853982f, sp, cp);
        const Vector3f c0 = k.axisA * (hx * cp) + k.axisB * (hy * sp);
        const Vector3f c1 = k.axisA * (-hx * sp) + k.axisB * (hy * cp);
        Vector3f q{0, 0, 0};
        if constexpr (kGeneral)
        {
            float s, c;
            // The pivot turns by r itself, without the 45 degrees. At r = 0 a vertical quad uses
            // (px, py, pz), while a horizontal one uses (px, pz, py), its y and z trading places
            // because the quad lies flat.
            ParticleSinCos(r, s, c);
            if constexpr (kShape == kShapeVertical)
                q = {px * c + py * s, py * c - px * s, pz};
            else
                q = {px, pz * c - py * s, py * c + pz * s};
        }
        auto toWorld = [&](const Vector3f& v) { return k.frame[0] * v.x + k.frame[1] * v.y + k.frame[2] * v.z; };
        const Vector3f e0 = toWorld(c0), e1 = toWorld(c1);
        const Vector3f shift = toWorld(q);
        quad.corners[0] = pW + shift + e0;
        quad.corners[1] = pW + shift + e1;
        quad.corners[2] = pW + shift - e0;
        quad.corners[3] = pW + shift - e1;
        SetSpreadNormals(k, e0, e1, quad);
    }
    else
    {
        Vector3f A[3];
        if constexpr (kShape == kShapeAlignedBillboard)
        {
            A[0] = k.frame[0];
            A[1] = k.frame[1];
            A[2] = k.frame[2];
        }
        else
        {
            Vector3f dir;
            Vector3f right;
            if constexpr (kShape == kShapeFacingBillboard)
            {
                // A particle exactly at the camera has no direction and takes +z. The right axis
                // likewise takes +x when the particle lies straight along the camera's up vector.
                dir = NormalizeOr(pW - k.cameraPosition, {0, 0, 1});
                right = NormalizeOr(Cross(k.cameraUp, dir), {1, 0, 0});
            }
            else
            {
                const Vector3f velocity{k.vx[i] + k.mx[i], k.vy[i] + k.my[i], k.vz[i] + k.mz[i]};
                dir = NormalizeOr(k.toWorld.MultiplyVector3(velocity), {0, 0, 1});
                // This is +z cross dir, which vanishes for motion along z. A particle at rest ends
                // up with dir (0, 0, 1), right (1, 0, 0) and, from the cross product below, up (0,
                // 1, 0).
                right = NormalizeOr({-dir.y, dir.x, 0}, {1, 0, 0});
            }
            const Vector3f up = Cross(dir, right);
            A[0] = right * k.systemScale.x;
            A[1] = up * k.systemScale.y;
            A[2] = dir * k.systemScale.z;
        }
        if constexpr (!kGeneral && !k3D && kShape == kShapeAlignedBillboard)
        {
            // The common case in its short form.
            float s, c;
            ParticleSinCos(r, s, c);
            // With equal half sizes, -R1 + R2 and R1 + R2 of the general code reduce to sums and
            // differences of J and H. At r = 0, J is 0 and H is h, so c0 is (-h, h) and c1 is (h,
            // h) along the two axes, matching kQuadCornerLocal.
            const float J = hx * s, H = hy * c;
            const Vector3f c0 = A[0] * (J - H) + A[1] * (J + H);
            const Vector3f c1 = A[0] * (J + H) + A[1] * (H - J);
            quad.corners[0] = pW + c0;
            quad.corners[1] = pW + c1;
            quad.corners[2] = pW - c0;
            quad.corners[3] = pW - c1;
            SetSpreadNormals(k, c0, c1, quad);
        }
        else
        {
            Vector3f R1, R2, R3 = A[2];
            if constexpr (k3D)
            {
                Vector3f columns[3];
                RotationColumns3D(k.rx[i], k.ry[i], r, columns);
                R1 = A[0] * columns[0].x + A[1] * columns[0].y + A[2] * columns[0].z;
                R2 = A[0] * columns[1].x + A[1] * columns[1].y + A[2] * columns[1].z;
                R3 = A[0] * columns[2].x + A[1] * columns[2].y + A[2] * columns[2].z;
            }
            else
            {
                float s, c;
                ParticleSinCos(r, s, c);
                R1 = A[0] * c - A[1] * s;
                R2 = A[0] * s + A[1] * c;
            }
            // The pivot's z moves the whole quad along its own normal, which after a 3D rotation
            // is the rotated third axis.
            const Vector3f normalShift = R3 * pz;
            for (int corner = 0; corner < 4; ++corner)
            {
                const float x = kQuadCornerLocal[corner][0], y = kQuadCornerLocal[corner][1];
                // The pivot is added before rotation, inside the quad's own axes, so the quad
                // turns around the particle's position and not around its middle.
                quad.corners[corner] = pW + R1 * (px + x * hx) + R2 * (py + y * hy) + normalShift;
            }
            // Offsets are measured from the particle, so a pivot also bends the normals. Corners 2
            // and 3 still mirror 0 and 1, even though a pivoted quad is not symmetric about the
            // particle.
            SetSpreadNormals(k, quad.corners[0] - pW, quad.corners[1] - pW, quad);
        }
    }
}

// The common member's fixed layout without sheet coordinates, in a loop of its own small enough to keep
// its values in registers: the general member's steps with every term the fast path drops left out.
Vector3f ViewAdd(const Vector3f& a, const Vector3f& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3f ViewScale(const Vector3f& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// What every particle of a call reads alike, copied out of the inputs: the vertex stores go through
// pointers that could alias them, and would otherwise have each one read again per particle.
struct ViewBillboardConstants
{
    Matrix4x4f toWorld;
    // Taken from QuadConstants::frame, so alignment and system scale are already in them. The
    // third axis is not needed, as there is neither a pivot nor a rotation out of the plane here.
    Vector3f axes[2];
    Vector3f facing;
    float depthRow[4];
    float minOffset, minSlope, maxOffset, maxSlope;
    float normalSpread;
    // One size array serves both sides, and the angles are the z rotations.
    const float *px, *py, *pz, *sizes, *ages, *angles;
    const ColorRGBA8* colors;
    const ParticleSortRecord* order;
};

ViewBillboardConstants MakeViewBillboardConstants(const ParticleRenderData& data, const ParticleBuffer& buffer,
                                          const ParticleRenderScratch& scratch, const Vector3f axes[2])
{
    const ParticleVectorArrays& size = buffer.HasScaledSize() ? buffer.scaledSize : buffer.birthSize;
    ViewBillboardConstants k;
    k.toWorld = data.particleToWorld;
    k.axes[0] = axes[0];
    k.axes[1] = axes[1];
    k.facing = data.normalFacing;
    for (int c = 0; c < 4; ++c)
        k.depthRow[c] = data.depthRow[c];
    k.minOffset = data.minSizeOffset;
    k.minSlope = data.minSizeSlope;
    k.maxOffset = data.maxSizeOffset;
    k.maxSlope = data.maxSizeSlope;
    k.normalSpread = data.normalSpread;
    k.px = buffer.position.x.data();
    k.py = buffer.position.y.data();
    k.pz = buffer.position.z.data();
    k.sizes = size.x.data();
    k.ages = buffer.agePercent.data();
    k.angles = buffer.rotation.z.data();
    k.colors = scratch.colors;
    k.order = scratch.order;
    return k;
}

struct ViewBillboardQuad
{
    Vector3f center;
    Vector3f corners[4];
    Vector3f normals[4];
};

// kMoved: the particles' space is not the world's (local simulation), so positions are carried over.
template <bool kMoved>
[[gnu::always_inline]] inline void ComputeViewBillboardQuad(const ViewBillboardConstants& k, size_t i,
                                                        ViewBillboardQuad& quad)
{
    const Vector3f local{k.px[i], k.py[i], k.pz[i]};
    // Decided at compile time, so the loop carries no test for it.
    const Vector3f pW = kMoved ? k.toWorld.MultiplyPoint3(local) : local;

    // Half size within the on-screen limits at the particle's depth.
    const float depth =
        k.depthRow[0] * local.x + k.depthRow[1] * local.y + k.depthRow[2] * local.z + k.depthRow[3];
    const float m = std::max(k.sizes[i], 1e-6f);
    const float lo = k.minOffset + k.minSlope * depth;
    const float hi = k.maxOffset + k.maxSlope * depth;
    // The limits follow the same rules as in ComputeQuad. A change to one must be made in both, or
    // the same particle would change size when a sheet or a custom layout moves it to the other
    // loop.
    float h = lo >= 0.0f ? std::max(m, lo) * 0.5f : 0.0f;
    if (hi >= 0.0f)
        h = std::min(h, hi * 0.5f);
    // size x (h / m) without the division: m is the size itself unless the size is below the floor.
    const float size = k.sizes[i];
    const float scaled = size >= 1e-6f ? h : size * (h * 1e6f);
    const float half = k.ages[i] < 100.0f ? scaled : 0.0f;

    float s, c;
    ParticleSinCos(k.angles[i], s, c);
    // The same corner formula as the short form in ComputeQuad, with a single half size.
    const float J = half * s, H = half * c;
    const Vector3f c0 = ViewAdd(ViewScale(k.axes[0], J - H), ViewScale(k.axes[1], J + H));
    const Vector3f c1 = ViewAdd(ViewScale(k.axes[0], J + H), ViewScale(k.axes[1], H - J));
    quad.center = pW;
    quad.corners[0] = ViewAdd(pW, c0);
    quad.corners[1] = ViewAdd(pW, c1);
    quad.corners[2] = ViewAdd(pW, ViewScale(c0, -1));
    quad.corners[3] = ViewAdd(pW, ViewScale(c1, -1));
    // Without spread every corner faces alike, and the two normalisations would only scale zero.
    if (k.normalSpread == 0.0f)
    {
        for (Vector3f& normal : quad.normals)
            normal = k.facing;
        return;
    }
    const Vector3f e0 = ViewScale(QuadNormalize(c0), k.normalSpread);
    const Vector3f e1 = ViewScale(QuadNormalize(c1), k.normalSpread);
    quad.normals[0] = ViewAdd(k.facing, e0);
    quad.normals[1] = ViewAdd(k.facing, e1);
    quad.normals[2] = ViewAdd(k.facing, ViewScale(e0, -1));
    quad.normals[3] = ViewAdd(k.facing, ViewScale(e1, -1));
}

// The fixed 36-byte layout in a loop of its own, small enough to keep its values in registers.
template <bool kMoved>
void WriteFixedViewBillboards(ParticleQuadVertex* __restrict out, const ViewBillboardConstants k, size_t count)
{
    // Needs room for 4 * count vertices at out. The constants arrive by value, so the stores
    // through out cannot touch them and they need not be reloaded per particle.
    for (size_t n = 0; n < count; ++n, out += 4)
    {
        const size_t i = k.order != nullptr ? k.order[n].index : n;
        ViewBillboardQuad quad;
        ComputeViewBillboardQuad<kMoved>(k, i, quad);
        uint32_t color;
        // The colour is moved as four raw bytes; it is looked up by source index like the other
        // particle data, not by draw slot.
        std::memcpy(&color, &k.colors[i], sizeof(color));
        for (int corner = 0; corner < 4; ++corner)
            out[corner] = {{quad.corners[corner].x, quad.corners[corner].y, quad.corners[corner].z},
                           {quad.normals[corner].x, quad.normals[corner].y, quad.normals[corner].z},
                           color,
                           {kQuadCornerUVs[corner][0], kQuadCornerUVs[corner][1]}};
    }
}

// The fixed 36-byte layout in a loop of its own, small enough to keep its values in registers.
template <bool kGeneral, int kShape, bool k3D>
void WriteFixedQuads(ParticleQuadVertex* __restrict out, const QuadConstants k, size_t count)
{
    for (size_t n = 0; n < count; ++n, out += 4)
    {
        const size_t i = k.order != nullptr ? k.order[n].index : n;
        Quad quad;
        ComputeQuad<kGeneral, kShape, k3D>(k, i, quad);
        // Without a sheet or flips, uv and perm stay uninitialised, so the choice of coordinates
        // below must test the same flag.
        if (k.sheet)
            ComputeQuadTexCoords(k, i, quad);
        uint32_t color;
        std::memcpy(&color, &k.colors[i], sizeof(color));
        for (int corner = 0; corner < 4; ++corner)
        {
            // Flips permute the coordinates and leave positions and normals where they are, so the
            // winding of the quad does not change.
            const float* uv = k.sheet ? quad.uv[quad.perm[corner]] : kQuadCornerUVs[corner];
            out[corner] = {{quad.corners[corner].x, quad.corners[corner].y, quad.corners[corner].z},
                           {quad.normals[corner].x, quad.normals[corner].y, quad.normals[corner].z},
                           color,
                           {uv[0], uv[1]}};
        }
    }
}

template <bool kGeneral, int kShape, bool k3D>
bool WriteQuads(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count)
{
    // Returns false in one case: the scratch memory for custom stream records could not be
    // obtained. The fixed layouts allocate nothing here and return true.
    const bool custom = settings.useCustomVertexStreams;
    // Built before the choice of loop, because its frame, sheet and moved values steer that
    // choice.
    const QuadConstants k = MakeQuadConstants<kShape>(data, settings, buffer, scratch, custom);
    if constexpr (!kGeneral && !k3D && kShape == kShapeAlignedBillboard)
    {
        if (!custom && !k.sheet)
        {
            const ViewBillboardConstants v = MakeViewBillboardConstants(data, buffer, scratch, k.frame);
            ParticleQuadVertex* vertices = reinterpret_cast<ParticleQuadVertex*>(out);
            if (k.moved)
                WriteFixedViewBillboards<true>(vertices, v, count);
            else
                WriteFixedViewBillboards<false>(vertices, v, count);
            return true;
        }
    }
    if (!custom)
    {
        WriteFixedQuads<kGeneral, kShape, k3D>(reinterpret_cast<ParticleQuadVertex*>(out), k, count);
        return true;
    }

    const uint32_t recordStride = settings.customStride;
    // Room for the count rounded up to a multiple of four, then to whole 16-byte units: 3
    // particles with a stride of 20 take 4 * 20 = 80 bytes, or 5 units.
    StackOrTempBuffer<StreamRecordWords> records((((count + 3) & ~size_t(3)) * recordStride + 15) / 16);
    // A null pointer is a failure only if bytes were needed; no particles or an empty record are
    // fine.
    if (records.Get() == nullptr && recordStride != 0 && count != 0)
        return false;
    // Starts out all null, and a null entry means that the stream is absent. A filled entry is the
    // address of that field in the first record, so adding a record offset reaches the field of
    // another particle.
    StreamLocationTable table{};
    WriteParticleVertexStreams(settings.streams, reinterpret_cast<uint8_t*>(records.Get()), recordStride,
                               k3D ? 1u : 0u, data.frameCount, buffer, scratch.animationFrames, table);
    // These three are used as flags: their data is written around the record in each vertex, not
    // inside it.
    const bool hasNormal = table.entries[kParticleStreamNormal] != nullptr;
    const bool hasColor = table.entries[kParticleStreamColor] != nullptr;
    const bool hasTangent = table.entries[kParticleStreamTangent] != nullptr;
    static constexpr float kZeros[2] = {0, 0};

    // Must cover the parts written below. With normal, colour, a 20-byte record and tangent that
    // is 12 + 12 + 4 + 20 + 16 = 64 bytes.
    const uint32_t stride = settings.vertexStride;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = k.order != nullptr ? k.order[n].index : n;
        Quad quad;
        ComputeQuad<kGeneral, kShape, k3D>(k, i, quad);
        // Called without testing the sheet flag, unlike in the fixed loop, because the corner loop
        // below reads uv and perm in either case.
        ComputeQuadTexCoords(k, i, quad);
        uint32_t color;
        std::memcpy(&color, &k.colors[i], sizeof(color));

        // The records were filled in buffer order, so they are addressed by the source index i;
        // the draw slot n is used just for the output address.
        const size_t recordOffset = i * recordStride;
        uint8_t* record = reinterpret_cast<uint8_t*>(records.Get()) + recordOffset;
        if (uint8_t* slot = table.entries[kParticleStreamCenter])
            StoreVector(slot + recordOffset, quad.center);
        if (table.entries[kParticleStreamVelocity] != nullptr || table.entries[kParticleStreamSpeed] != nullptr)
        {
            // Transformed as a direction, so translation has no effect, and computed once for both
            // streams. Speed is the length after the transform and so includes any scale in the
            // matrix.
            const Vector3f velocity = k.toWorld.MultiplyVector3(
                {k.vx[i] + k.mx[i], k.vy[i] + k.my[i], k.vz[i] + k.mz[i]});
            if (uint8_t* slot = table.entries[kParticleStreamVelocity])
                StoreVector(slot + recordOffset, velocity);
            if (uint8_t* slot = table.entries[kParticleStreamSpeed])
            {
                const float speed = Magnitude(velocity);
                StoreFloats(slot + recordOffset, &speed, 1);
            }
        }
        // Billboards have no third or fourth coordinate set.
        for (int code = kParticleStreamUV2; code <= kParticleStreamUV3; ++code)
            if (uint8_t* slot = table.entries[code])
                StoreFloats(slot + recordOffset, kZeros, 2);
        // Runs from corner 0 to corner 1, the direction in which the default u grows. It is zero
        // for a collapsed quad.
        const Vector3f tangent = QuadNormalize(quad.corners[1] - quad.corners[0]);
        for (int corner = 0; corner < 4; ++corner)
        {
            // The per-corner fields overwrite the same record for each corner, so they have to be
            // set before that record is copied into the vertex below.
            if (uint8_t* slot = table.entries[kParticleStreamUV0])
                StoreFloats(slot + recordOffset, quad.uv[quad.perm[corner]], 2);
            if (uint8_t* slot = table.entries[kParticleStreamUV1])
                StoreFloats(slot + recordOffset, quad.uvNext[corner], 2);
            if (uint8_t* slot = table.entries[kParticleStreamVertexIndex])
            {
                const float index = float(corner);
                StoreFloats(slot + recordOffset, &index, 1);
            }
            uint8_t* v = out + (4 * n + corner) * stride;
            StoreVector(v, quad.corners[corner]);
            v += 12;
            // The order within a vertex is position, normal, colour, record, tangent. A missing
            // part takes no space and the later ones move up.
            if (hasNormal)
            {
                StoreVector(v, quad.normals[corner]);
                v += 12;
            }
            if (hasColor)
            {
                std::memcpy(v, &color, 4);
                v += 4;
            }
            std::memcpy(v, record, recordStride);
            v += recordStride;
            // The tangent comes last, so v is not advanced after it; the next vertex starts from
            // its own stride-based address.
            if (hasTangent)
            {
                const float t[4] = {tangent.x, tangent.y, tangent.z, -1.0f};
                StoreFloats(v, t, 4);
            }
        }
    }
    return true;
}

using QuadWriter = bool (*)(uint8_t*, const ParticleRenderData&, const ParticleWriterSettings&,
                            const ParticleBuffer&, const ParticleRenderScratch&, size_t);

template <bool kGeneral>
QuadWriter SelectQuadWriter(uint16_t renderMode, int32_t alignment, bool rotation3D)
{
    // Stretched, horizontal and vertical quads ignore rotation3D and turn by the z angle at most.
    // Any mode not listed is drawn as a billboard.
    switch (renderMode)
    {
    case kParticleRenderStretch:
        return &WriteQuads<kGeneral, kShapeStretch, false>;
    case kParticleRenderHorizontalBillboard:
        return &WriteQuads<kGeneral, kShapeHorizontal, false>;
    case kParticleRenderVerticalBillboard:
        // Only the general path turns the pivot differently; the fast one is the horizontal code.
        return kGeneral ? &WriteQuads<kGeneral, kShapeVertical, false>
                        : &WriteQuads<kGeneral, kShapeHorizontal, false>;
    default:
        break;
    }
    if (alignment == kParticleAlignVelocity)
        return rotation3D ? &WriteQuads<kGeneral, kShapeVelocityBillboard, true>
                          : &WriteQuads<kGeneral, kShapeVelocityBillboard, false>;
    if (alignment == kParticleAlignFacing)
        return rotation3D ? &WriteQuads<kGeneral, kShapeFacingBillboard, true>
                          : &WriteQuads<kGeneral, kShapeFacingBillboard, false>;
    // View, world and local alignment all end here; MakeQuadConstants tells them apart through the
    // base matrix.
    return rotation3D ? &WriteQuads<kGeneral, kShapeAlignedBillboard, true>
                      : &WriteQuads<kGeneral, kShapeAlignedBillboard, false>;
}
} // namespace

bool WriteParticleQuads(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                        const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count,
                        ParticleQuadPath path)
{
    // An explicit path is taken as given. Forcing the fast one drops pivot, Y sizes and sprite
    // scaling.
    bool general = path == ParticleQuadPath::kGeneral;
    if (path == ParticleQuadPath::kAuto)
    {
        const Vector3f& p = settings.pivot;
        // The pivot is compared by squared length, so the cut lies near 0.0032: a pivot of 0.003
        // (9e-6) is ignored and one of 0.004 (1.6e-5) selects the general path. 3D rotation is no
        // reason for it, being a template parameter of its own.
        general = p.x * p.x + p.y * p.y + p.z * p.z > 1e-5f || buffer.Has3DSize() ||
                  (data.uvMode == 1 && data.sprites != nullptr && data.spriteCount != 0);
    }
    const bool rotation3D = buffer.Has3DRotation();
    const QuadWriter writer =
        general ? SelectQuadWriter<true>(settings.renderMode, settings.renderAlignment, rotation3D)
                : SelectQuadWriter<false>(settings.renderMode, settings.renderAlignment, rotation3D);
    return writer(out, data, settings, buffer, scratch, count);
}

bool WriteFastBillboards(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                         const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count)
{
    // Skips the selection: render mode, pivot, Y sizes and 3D rotation are not consulted, but the
    // alignment setting still picks the base frame. It can return false for a custom layout, as
    // WriteQuads does.
    return WriteQuads<false, kShapeAlignedBillboard, false>(out, data, settings, buffer, scratch, count);
}
