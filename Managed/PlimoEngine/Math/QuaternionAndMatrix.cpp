/*
 * Implements the rotation and matrix operations that are not inline and describes both types to
 * the Brenic runtime. Building, blending and inverting go to the engine, which fills in a local
 * result by address; the matrix product, hashes, equality and text work on the stored floats. The
 * engine takes and gives angles in radians, so the degree-based functions convert on the way in
 * and out. Pointer casts and element indexing depend on the layout assertions, and the identity
 * constants hold their values only after class initialisation.
 */
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>

namespace PlimoEngine
{
using MathSupport::CombineHashes;
using MathSupport::FloatEquals;
using MathSupport::FloatHash;
using MathSupport::kDegreesPerRadian;
using MathSupport::kRadiansPerDegree;

// The casts below hand a Quaternion's memory straight to the engine, so a reordered or added field
// has to stop the build here instead of swapping components at run time.
static_assert(sizeof(Quaternion) == sizeof(Quaternionf) &&
              offsetof(Quaternion, y) == offsetof(Quaternionf, y) &&
              offsetof(Quaternion, z) == offsetof(Quaternionf, z) &&
              offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f) && offsetof(Matrix4x4f, m_Data) == 0);
// Column-major as the engine's: element (row, column) at column * 4 + row.
static_assert(offsetof(Matrix4x4, m10) == 1 * sizeof(float) &&
              offsetof(Matrix4x4, m01) == 4 * sizeof(float) &&
              offsetof(Matrix4x4, m03) == 12 * sizeof(float) &&
              offsetof(Matrix4x4, m33) == 15 * sizeof(float));

namespace
{

// The engine's types at the binding's edge: the layouts are the same (asserted above).
Vector3f* Engine(Vector3* v)
{
    return reinterpret_cast<Vector3f*>(v);
}
Quaternionf* Engine(Quaternion* q)
{
    return reinterpret_cast<Quaternionf*>(q);
}
Matrix4x4f* Engine(Matrix4x4* m)
{
    return reinterpret_cast<Matrix4x4f*>(m);
}
} // namespace

Quaternion Quaternion::identityQuaternion;

void Quaternion::Cctor()
{
    identityQuaternion = {0.0f, 0.0f, 0.0f, 1.0f};
}

Quaternion Quaternion::get_identity()
{
    // Must come before the read: until Cctor has run, the static is all zeros, which is not a
    // rotation.
    MathSupport::EnsureInitialized<Quaternion>();
    return identityQuaternion;
}

// The pattern of the engine calls in this file: the parameters are this function's own copies, so
// passing their addresses cannot change the caller's values, and the answer comes back through the
// last pointer.
Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    Quaternion result = {};
    // The text names the engine function by its managed signature and the cast states its native
    // type. The compiler cannot check one against the other, so a parameter change must be made in
    // both.
    PLIMO_ICALL(
        "PlimoEngine.Quaternion::INTERNAL_CALL_FromToRotation(PlimoEngine.Vector3&,PlimoEngine.Vector3&,"
        "PlimoEngine.Quaternion&)",
        void (*)(Vector3f*, Vector3f*, Quaternionf*))
    (Engine(&fromDirection), Engine(&toDirection), Engine(&result));
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion result = {};
    PLIMO_ICALL(
        "PlimoEngine.Quaternion::INTERNAL_CALL_LookRotation(PlimoEngine.Vector3&,PlimoEngine.Vector3&,"
        "PlimoEngine.Quaternion&)",
        void (*)(Vector3f*, Vector3f*, Quaternionf*))
    (Engine(&forward), Engine(&upwards), Engine(&result));
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward)
{
    // upVector is a static of Vector3, so that class, not Quaternion, has to be initialised before
    // the read.
    MathSupport::EnsureInitialized<Vector3>();
    return LookRotation(forward, Vector3::upVector);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result = {};
    PLIMO_ICALL("PlimoEngine.Quaternion::INTERNAL_CALL_Slerp(PlimoEngine.Quaternion&,PlimoEngine.Quaternion&,"
                "System.Single,PlimoEngine.Quaternion&)",
                void (*)(Quaternionf*, Quaternionf*, float, Quaternionf*))
    (Engine(&a), Engine(&b), t, Engine(&result));
    return result;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result = {};
    PLIMO_ICALL("PlimoEngine.Quaternion::INTERNAL_CALL_Lerp(PlimoEngine.Quaternion&,PlimoEngine.Quaternion&,"
                "System.Single,PlimoEngine.Quaternion&)",
                void (*)(Quaternionf*, Quaternionf*, float, Quaternionf*))
    (Engine(&a), Engine(&b), t, Engine(&result));
    return result;
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result = {};
    PLIMO_ICALL(
        "PlimoEngine.Quaternion::INTERNAL_CALL_Inverse(PlimoEngine.Quaternion&,PlimoEngine.Quaternion&)",
        void (*)(Quaternionf*, Quaternionf*))
    (Engine(&rotation), Engine(&result));
    return result;
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    // Degrees in, radians to the engine: Euler(90, 0, 0) passes about (1.5708, 0, 0).
    return Internal_FromEulerRad({x * kRadiansPerDegree, y * kRadiansPerDegree, z * kRadiansPerDegree});
}

Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(Vector3::op_Multiply(euler, kRadiansPerDegree));
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result = {};
    PLIMO_ICALL("PlimoEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(PlimoEngine.Vector3&,"
                "PlimoEngine.Quaternion&)",
                void (*)(Vector3f*, Quaternionf*))
    (Engine(&euler), Engine(&result));
    return result;
}

Vector3 Quaternion::get_eulerAngles() const
{
    // The wrap comes last because its limits are in degrees: -1.5708 radians becomes -90 and then
    // 270.
    return Internal_MakePositive(Vector3::op_Multiply(Internal_ToEulerRad(*this), kDegreesPerRadian));
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result = {};
    PLIMO_ICALL("PlimoEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(PlimoEngine.Quaternion&,"
                "PlimoEngine.Vector3&)",
                void (*)(Quaternionf*, Vector3f*))
    (Engine(&rotation), Engine(&result));
    return result;
}

namespace
{
// 0.0001 radian in degrees, below 0 and below 360.
float MakePositive(float degrees)
{
    // A tiny negative angle is left alone so that rounding noise around 0 does not jump to nearly
    // 360: -0.001 stays, -90 becomes 270. At most one turn is added, so -400 gives -40.
    if (degrees < -0.00572957797f)
        return degrees + 360.0f;
    // The matching upper limit: 359.999 becomes about -0.001, so a result can be slightly
    // negative. NaN fails both tests and is returned as it is.
    if (degrees > 359.994263f)
        return degrees - 360.0f;
    return degrees;
}
} // namespace

Vector3 Quaternion::Internal_MakePositive(Vector3 euler)
{
    return {MakePositive(euler.x), MakePositive(euler.y), MakePositive(euler.z)};
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    Mathf::EnsureInitialized();
    const float d = Dot(a, b);
    // For unit quaternions the dot product is the cosine of half the angle between them, hence the
    // doubling. Abs puts q and -q, the same rotation, 0 degrees apart; Min keeps a dot rounded
    // just above 1 inside the domain of the arc cosine. Identity against a quarter turn: 0.7071,
    // then 0.7854 radians, doubled 1.5708, 90 degrees.
    return Mathf::Acos(Mathf::Min(Mathf::Abs(d), 1.0f)) * 2.0f * kDegreesPerRadian;
}

bool Quaternion::Equals(brenic::Ref<System::Object> other) const
{
    // Null and a box of any other class both come back as nullptr, so they compare unequal without
    // an exception.
    const Quaternion* value = MathSupport::UnboxExact<Quaternion>(other);
    // Exact for each component, with NaN matching NaN, unlike the tolerant op_Equality.
    return value != nullptr && FloatEquals(x, value->x) && FloatEquals(y, value->y) &&
           FloatEquals(z, value->z) && FloatEquals(w, value->w);
}

int32_t Quaternion::GetHashCode() const
{
    // The order of the parts matters, as their shifts differ. The identity hashes to 0x1FC00000:
    // three zero parts and the bits of 1.0, 0x3F800000, shifted right by one.
    return CombineHashes(FloatHash(x), FloatHash(y), FloatHash(z), FloatHash(w));
}

brenic::Ref<System::String> Quaternion::ToString() const
{
    // Reads four floats from x onwards, so x, y, z and w must stay adjacent and in this order.
    return MathSupport::FormatFloats(kFourFloatsFormat, &x, 4);
}

Matrix4x4 Matrix4x4::zeroMatrix;
Matrix4x4 Matrix4x4::identityMatrix;

// Each group in braces is a column, not a row; it makes no difference here only because both
// matrices are symmetric. No method in this file triggers this initialisation, so code reading
// identityMatrix must ensure it first.
void Matrix4x4::Cctor()
{
    zeroMatrix = New({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    identityMatrix = New({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
}

void Matrix4x4::Ctor(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
{
    const Vector4 columns[4] = {column0, column1, column2, column3};
    // Steps through the 16 members as one array; the offset assertions above guard the order this
    // counts on.
    float* elements = &m00;
    for (int column = 0; column < 4; ++column)
    {
        elements[column * 4 + 0] = columns[column].x;
        elements[column * 4 + 1] = columns[column].y;
        elements[column * 4 + 2] = columns[column].z;
        elements[column * 4 + 3] = columns[column].w;
    }
}

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    if (index < 0 || index > 3)
        MathSupport::RaiseIndexOutOfRange("Index out of range: a Matrix4x4 has columns 0 to 3");
    // Columns are four floats apart: index 3 starts at element 12, which is m03. The check above
    // does not return on a bad index, so the read stays inside the matrix.
    const float* column = &m00 + index * 4;
    return {column[0], column[1], column[2], column[3]};
}

Matrix4x4 Matrix4x4::op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs)
{
    const float* a = &lhs.m00;
    const float* b = &rhs.m00;
    Matrix4x4 result;
    float* r = &result.m00;
    // Each element is a row of lhs times a column of rhs. With lhs moving by 5 along x and rhs
    // scaling by 2, r[0] = 1 * 2 = 2 and r[12] = 5 * 1 = 5, so x = 1 goes to 7: rhs acts first,
    // then lhs.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r[column * 4 + row] = a[0 * 4 + row] * b[column * 4 + 0] + a[1 * 4 + row] * b[column * 4 + 1] +
                                  a[2 * 4 + row] * b[column * 4 + 2] + a[3 * 4 + row] * b[column * 4 + 3];
    return result;
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    Matrix4x4 result = {};
    PLIMO_ICALL("PlimoEngine.Matrix4x4::INTERNAL_CALL_Inverse(PlimoEngine.Matrix4x4&,PlimoEngine.Matrix4x4&)",
                void (*)(Matrix4x4f*, Matrix4x4f*))
    (Engine(&m), Engine(&result));
    return result;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    Matrix4x4 result = {};
    // The pointers follow the order in the text: position, rotation, scale, result. Position and
    // scale have the same type, so swapping them would still compile.
    PLIMO_ICALL("PlimoEngine.Matrix4x4::INTERNAL_CALL_TRS(PlimoEngine.Vector3&,PlimoEngine.Quaternion&,"
                "PlimoEngine.Vector3&,PlimoEngine.Matrix4x4&)",
                void (*)(Vector3f*, Quaternionf*, Vector3f*, Matrix4x4f*))
    (Engine(&position), Engine(&rotation), Engine(&scale), Engine(&result));
    return result;
}

bool Matrix4x4::Equals(brenic::Ref<System::Object> other) const
{
    const Matrix4x4* value = MathSupport::UnboxExact<Matrix4x4>(other);
    if (value == nullptr)
        return false;
    for (int32_t column = 0; column < 4; ++column)
        if (!GetColumn(column).EqualsValue(value->GetColumn(column)))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode() const
{
    return CombineHashes(GetColumn(0).GetHashCode(), GetColumn(1).GetHashCode(), GetColumn(2).GetHashCode(),
                         GetColumn(3).GetHashCode());
}

// Memory holds columns, so the elements are gathered into row order first; passing &m00 directly
// would print the transpose. The last row ends with a newline too.
brenic::Ref<System::String> Matrix4x4::ToString() const
{
    // Row by row, tab-separated, one line per row.
    const float rows[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
    return MathSupport::FormatFloats("{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n"
                                     "{12}\t{13}\t{14}\t{15}\n",
                                     rows, 16);
}
} // namespace PlimoEngine

using PlimoEngine::Matrix4x4;
using PlimoEngine::Quaternion;
using PlimoEngine::Vector3;

// Binds each managed name to its C++ member; the two are separate, so renaming one does not rename
// the other.
PLIMO_DESCRIBE_VALUE_TYPE(Quaternion, kPlimoEngineImage, "PlimoEngine", "Quaternion")
{
    d.Field("x", &Quaternion::x, brenic::kFieldPublic);
    d.Field("y", &Quaternion::y, brenic::kFieldPublic);
    d.Field("z", &Quaternion::z, brenic::kFieldPublic);
    d.Field("w", &Quaternion::w, brenic::kFieldPublic);
    d.StaticField("identityQuaternion", &Quaternion::identityQuaternion);
    d.Method(".ctor", &Quaternion::Ctor);
    d.Method("get_identity", &Quaternion::get_identity);
    d.Method("FromToRotation", &Quaternion::FromToRotation);
    // An overloaded name has no single address, so the cast picks the overload. Both are
    // registered under the same managed name and differ by their parameters.
    d.Method("LookRotation", static_cast<Quaternion (*)(Vector3, Vector3)>(&Quaternion::LookRotation));
    d.Method("LookRotation", static_cast<Quaternion (*)(Vector3)>(&Quaternion::LookRotation));
    d.Method("Slerp", &Quaternion::Slerp);
    d.Method("Lerp", &Quaternion::Lerp);
    d.Method("Inverse", &Quaternion::Inverse);
    d.Method("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler));
    d.Method("Euler", static_cast<Quaternion (*)(Vector3)>(&Quaternion::Euler));
    // The Internal_ helpers are registered as private although their C++ declarations are public.
    d.Method("Internal_FromEulerRad", &Quaternion::Internal_FromEulerRad, brenic::kMethodPrivate);
    d.Method("get_eulerAngles", &Quaternion::get_eulerAngles);
    d.Method("Internal_ToEulerRad", &Quaternion::Internal_ToEulerRad, brenic::kMethodPrivate);
    d.Method("Internal_MakePositive", &Quaternion::Internal_MakePositive, brenic::kMethodPrivate);
    d.Method("op_Multiply", static_cast<Quaternion (*)(Quaternion, Quaternion)>(&Quaternion::op_Multiply));
    d.Method("op_Multiply", static_cast<Vector3 (*)(Quaternion, Vector3)>(&Quaternion::op_Multiply));
    d.Method("Dot", &Quaternion::Dot);
    d.Method("op_Equality", &Quaternion::op_Equality);
    d.Method("op_Inequality", &Quaternion::op_Inequality);
    d.Method("Angle", &Quaternion::Angle);
    d.Method("Equals", &Quaternion::Equals);
    d.Method("GetHashCode", &Quaternion::GetHashCode);
    d.Method("ToString", &Quaternion::ToString);
}

PLIMO_DESCRIBE_VALUE_TYPE(Matrix4x4, kPlimoEngineImage, "PlimoEngine", "Matrix4x4")
{
    // Listed in memory order, column by column, as the members are declared.
    d.Field("m00", &Matrix4x4::m00, brenic::kFieldPublic);
    d.Field("m10", &Matrix4x4::m10, brenic::kFieldPublic);
    d.Field("m20", &Matrix4x4::m20, brenic::kFieldPublic);
    d.Field("m30", &Matrix4x4::m30, brenic::kFieldPublic);
    d.Field("m01", &Matrix4x4::m01, brenic::kFieldPublic);
    d.Field("m11", &Matrix4x4::m11, brenic::kFieldPublic);
    d.Field("m21", &Matrix4x4::m21, brenic::kFieldPublic);
    d.Field("m31", &Matrix4x4::m31, brenic::kFieldPublic);
    d.Field("m02", &Matrix4x4::m02, brenic::kFieldPublic);
    d.Field("m12", &Matrix4x4::m12, brenic::kFieldPublic);
    d.Field("m22", &Matrix4x4::m22, brenic::kFieldPublic);
    d.Field("m32", &Matrix4x4::m32, brenic::kFieldPublic);
    d.Field("m03", &Matrix4x4::m03, brenic::kFieldPublic);
    d.Field("m13", &Matrix4x4::m13, brenic::kFieldPublic);
    d.Field("m23", &Matrix4x4::m23, brenic::kFieldPublic);
    d.Field("m33", &Matrix4x4::m33, brenic::kFieldPublic);
    d.StaticField("zeroMatrix", &Matrix4x4::zeroMatrix);
    d.StaticField("identityMatrix", &Matrix4x4::identityMatrix);
    d.Method(".ctor", &Matrix4x4::Ctor);
    d.Method("GetColumn", &Matrix4x4::GetColumn);
    d.Method("op_Multiply", &Matrix4x4::op_Multiply);
    d.Method("MultiplyPoint", &Matrix4x4::MultiplyPoint);
    d.Method("MultiplyVector", &Matrix4x4::MultiplyVector);
    d.Method("Inverse", &Matrix4x4::Inverse);
    d.Method("get_inverse", &Matrix4x4::get_inverse);
    d.Method("TRS", &Matrix4x4::TRS);
    d.Method("Equals", &Matrix4x4::Equals);
    d.Method("GetHashCode", &Matrix4x4::GetHashCode);
    d.Method("ToString", &Matrix4x4::ToString);
}
