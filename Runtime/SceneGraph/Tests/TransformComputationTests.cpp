/*
 * Compares the world-space results of Transform with a separate double-precision matrix model.
 * Local and World rebuild the expected matrix from the local values of a transform and its
 * ancestors, and the helpers then compare it with the engine's floats within a tolerance. The
 * fixture supplies a three-level chain whose middle scale the tests vary. Other tests pin which
 * setters send a change message, which flags it carries, and how Euler orders become quaternions.
 * Checks on messages depend on clearing the shared log just before the step under test.
 */
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Reference math in doubles, written independently of the engine's helpers.
struct Mat
{
    double m[4][4];
    static Mat Identity()
    {
        Mat r{};
        for (int i = 0; i < 4; ++i)
            r.m[i][i] = 1;
        return r;
    }
    // Entries accumulate with +=, so r must start zeroed. In a * b the right operand acts on a
    // point first, which is why World puts parents on the left.
    Mat operator*(const Mat& o) const
    {
        Mat r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
    // Treats p as having a fourth coordinate of 1, so translation is added, and does no divide by
    // w. Vector leaves column 3 out instead.
    Vector3f Point(const Vector3f& p) const
    {
        return Vector3f(static_cast<float>(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]),
                        static_cast<float>(m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]),
                        static_cast<float>(m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]));
    }
    Vector3f Vector(const Vector3f& v) const
    {
        return Vector3f(static_cast<float>(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z),
                        static_cast<float>(m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z),
                        static_cast<float>(m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z));
    }
};

// Needs a unit quaternion, because nothing here normalises: another length would leak into the
// matrix as scale. For 90 degrees about z, z = w = 0.7071, so m[0][1] = -1 and m[1][0] = 1, which
// turns the x axis onto y.
Mat Rotation(const Quaternionf& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    Mat r = Mat::Identity();
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

// Composes translation * rotation * scale. With scale on the right, s.x multiplies column 0 of the
// rotation. The translation is written after the product and so stays unscaled.
Mat Local(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    Mat scale = Mat::Identity();
    scale.m[0][0] = s.x;
    scale.m[1][1] = s.y;
    scale.m[2][2] = s.z;
    Mat r = Rotation(q) * scale;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

// Puts each ancestor's matrix on the left until the parent is null, giving Root * Middle * Leaf
// for a chain of three. A root returns its own local matrix.
Mat World(const Transform* t)
{
    Mat m = Local(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
    for (const Transform* a = t->GetParent(); a != nullptr; a = a->GetParent())
        m = Local(a->GetLocalPosition(), a->GetLocalRotation(), a->GetLocalScale()) * m;
    return m;
}

// Inverse of an affine matrix by cofactors.
Mat InverseAffine(const Mat& a)
{
    const double(*m)[4] = a.m;
    // A zero scale axis makes this zero and the divisions below non-finite, so the tests here pass
    // nonzero scales. Mirrored matrices give a negative value and still invert.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat r = Mat::Identity();
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    // The inverse translation is minus the inverted 3x3 part times the old translation, so the
    // nine entries above must be ready first. Scale 2 with translation 4 on x gives -(0.5 * 4) =
    // -2.
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
    return r;
}

// Dividing by 360 instead of 180 yields half the angle in radians: 90 degrees becomes 0.7854, with
// sine and cosine 0.7071. The axis may have any length but zero, since the sine is divided by that
// length.
Quaternionf AxisAngle(float x, float y, float z, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const float length = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(half) / length;
    return Quaternionf(x * s, y * s, z * s, std::cos(half));
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Both quaternions need unit length, so that the dot is the cosine of half the angle between them.
// That is coarse near 1: a tolerance of 1e-4 admits about 1.6 degrees, 1e-6 about 0.16.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-4f)
{
    // q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

void ExpectMatrixNear(const Matrix4x4f& a, const Mat& b, float tolerance = 1e-4f)
{
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.Get(row, c), b.m[row][c], tolerance) << row << "," << c;
}

class TransformComputations : public TransformFixture
{
protected:
    Transform* root = nullptr;
    Transform* middle = nullptr;
    Transform* leaf = nullptr;

    // Rotations, translations and scales, non-uniform and mirrored, at every level.
    void BuildChain(const Vector3f& middleScale)
    {
        root = Make("root");
        middle = Make("middle", root);
        leaf = Make("leaf", middle);
        root->SetLocalTRS(Vector3f(1, -2, 3), AxisAngle(1, 2, 3, 40), Vector3f(2, 2, 2));
        middle->SetLocalTRS(Vector3f(-4, 0.5f, 2), AxisAngle(0, 1, 0, -70), middleScale);
        leaf->SetLocalTRS(Vector3f(0.25f, 3, -1), AxisAngle(3, -1, 2, 25), Vector3f(1, 0.5f, 1.5f));
    }
};

TEST_F(TransformComputations, WorldValuesMatchTheMatrixProduct)
{
    // Covers unscaled, non-uniform, mirrored on one axis, and two negative axes. In the last one
    // the signs cancel, as -2 * -1 * 3 is positive.
    const Vector3f middleScales[] = {{1, 1, 1}, {0.5f, 3, 1}, {-1, 1, 1}, {-2, -1, 3}};
    for (const Vector3f& scale : middleScales)
    {
        SCOPED_TRACE(testing::Message() << "middle scale " << scale.x << " " << scale.y << " " << scale.z);
        BuildChain(scale);
        const Mat world = World(leaf);
        const Mat inverse = InverseAffine(world);
        ExpectNear(leaf->GetPosition(), world.Point(Vector3f(0, 0, 0)));
        ExpectMatrixNear(leaf->GetLocalToWorldMatrix(), world);
        ExpectMatrixNear(leaf->GetWorldToLocalMatrix(), inverse);
        const Vector3f v(0.3f, -1.2f, 2.5f);
        ExpectNear(leaf->TransformPoint(v), world.Point(v));
        ExpectNear(leaf->TransformVector(v), world.Vector(v));
        ExpectNear(leaf->InverseTransformPoint(v), inverse.Point(v));
        ExpectNear(leaf->InverseTransformPoint(leaf->TransformPoint(v)), v);

        // Rotation with scale removed: world matrix = R(world rotation) · world scale matrix.
        Vector3f position;
        Quaternionf rotation;
        leaf->GetPositionAndRotation(position, rotation);
        ExpectNear(position, leaf->GetPosition(), 1e-6f);
        ExpectSameRotation(rotation, leaf->GetRotation(), 1e-6f);
        // Rotations between non-uniform scales produce shear, which three scale numbers cannot
        // hold. The full 3x3 scale matrix is therefore multiplied back by the rotation, and the
        // product must give the upper 3x3 part of the reference matrix.
        const Matrix3x3f scaleMatrix = leaf->GetWorldScaleMatrix();
        const Mat r = Rotation(rotation);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
            {
                double value = 0;
                for (int k = 0; k < 3; ++k)
                    value += r.m[row][k] * scaleMatrix.Get(k, c);
                EXPECT_NEAR(value, world.m[row][c], 1e-4) << row << "," << c;
            }
        const Vector3f lossy = leaf->GetWorldScaleLossy();
        EXPECT_NEAR(lossy.x, scaleMatrix.Get(0, 0), 1e-6f);
        EXPECT_NEAR(lossy.z, scaleMatrix.Get(2, 2), 1e-6f);

        // Without scale: rotation and position only.
        const Matrix4x4f noScale = leaf->GetLocalToWorldMatrixNoScale();
        Mat expected = Rotation(rotation);
        expected.m[0][3] = position.x;
        expected.m[1][3] = position.y;
        expected.m[2][3] = position.z;
        ExpectMatrixNear(noScale, expected);
        ExpectMatrixNear(leaf->GetWorldToLocalMatrixNoScale(), InverseAffine(expected));
        // BuildChain overwrites root on the next round, so this chain has to go first.
        DestroyTree(root);
    }
}

TEST_F(TransformComputations, DirectionsIgnoreScaleMagnitudes)
{
    // Root and middle each scale by 2, so a transformed unit vector becomes 2 * 2 = 4 long, while
    // a transformed direction keeps length 1.
    BuildChain(Vector3f(2, 2, 2));
    const Vector3f unit = Normalize(Vector3f(1, 2, -2));
    EXPECT_NEAR(Magnitude(middle->TransformDirection(unit)), 1.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(middle->TransformVector(unit)), 4.0f, 1e-4f);
    ExpectNear(middle->InverseTransformDirection(middle->TransformDirection(unit)), unit);
    // Uniform positive scales: a direction turns like the world rotation.
    ExpectNear(middle->TransformDirection(unit), Rotation(middle->GetRotation()).Vector(unit));
}

TEST_F(TransformComputations, RootsAndMirroredParents)
{
    Transform* single = Make("single");
    single->SetLocalTRS(Vector3f(1, 2, 3), AxisAngle(0, 0, 1, 30), Vector3f(-2, 3, 4));
    EXPECT_EQ(single->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(single->GetRotation(), single->GetLocalRotation());
    EXPECT_EQ(single->GetWorldScaleLossy(), Vector3f(-2, 3, 4));
    ExpectMatrixNear(single->GetLocalToWorldMatrix(), World(single));

    // Parent scale (-1, 1, 1): the child's rotation is mirrored (y and z negated).
    Transform* parent = Make("parent");
    Transform* child = Make("child", parent);
    parent->SetLocalScale(Vector3f(-1, 1, 1));
    child->SetLocalRotation(AxisAngle(0, 1, 0, 90));
    // The local turn has y = w = 0.7071. Mirroring x reverses a turn about y, so the world
    // rotation is -90 degrees with y = -0.7071.
    const Quaternionf world = child->GetRotation();
    EXPECT_NEAR(world.x, 0.0f, 1e-6f);
    EXPECT_NEAR(world.y, -0.70710678f, 1e-6f);
    EXPECT_NEAR(world.z, 0.0f, 1e-6f);
    EXPECT_NEAR(world.w, 0.70710678f, 1e-6f);

    // A zero scale axis gives 0 in that axis instead of infinities.
    parent->SetLocalScale(Vector3f(0, 1, 1));
    // Undoing the parent's scale would divide the x of 5 by 0. The child must still get finite
    // numbers, and the parent exactly 0 on x.
    const Vector3f local = child->InverseTransformPoint(Vector3f(5, 2, 0));
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
    EXPECT_EQ(parent->InverseTransformPoint(Vector3f(5, 2, 0)).x, 0.0f);
}

TEST_F(TransformComputations, WorldSettersLandOnTheRequestedValues)
{
    BuildChain(Vector3f(0.5f, 3, -1));
    const Vector3f target(10, -3, 7);
    leaf->SetPosition(target);
    ExpectNear(leaf->GetPosition(), target, 2e-4f);

    // The rotation setters are tried below uniform positive scales, so the ancestors add neither
    // mirroring nor shear to the requested rotation.
    BuildChain(Vector3f(1.5f, 1.5f, 1.5f));
    const Quaternionf rotation = AxisAngle(1, 1, 0, 123);
    leaf->SetRotation(rotation);
    ExpectSameRotation(leaf->GetRotation(), rotation);
    leaf->SetPositionAndRotation(Vector3f(1, 1, 1), AxisAngle(0, 0, 1, 10));
    ExpectNear(leaf->GetPosition(), Vector3f(1, 1, 1));
    ExpectSameRotation(leaf->GetRotation(), AxisAngle(0, 0, 1, 10));

    const Vector3f localPoint(0, 1, 0);
    // Moves the leaf so that its local (0, 1, 0) lands on the world point. The check uses
    // TransformPoint because the leaf's own origin ends up elsewhere.
    leaf->MoveLocalPointTo(Vector3f(4, 4, 4), localPoint);
    ExpectNear(leaf->TransformPoint(localPoint), Vector3f(4, 4, 4), 2e-4f);
}

TEST_F(TransformComputations, SettersReportOnlyRealChanges)
{
    Transform* parent = Make("parent");
    Transform* t = Make("t", parent);
    AddRecorder(t);
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    // Set to 2 during setup so that the first table case, which stores 1, is a real change.
    t->SetLocalScale(Vector3f(2, 2, 2));
    TransformMessageLog().clear();

    // Storing what is there already: no message.
    t->SetLocalPosition(t->GetLocalPosition());
    t->SetLocalRotation(t->GetLocalRotation());
    t->SetLocalScale(t->GetLocalScale());
    t->SetLocalTRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
    // The parent stands at (1, 2, 3) without rotation or scale and t has local position zero, so
    // this world position converts back to the value already stored.
    t->SetPosition(Vector3f(1, 2, 3));
    EXPECT_TRUE(TransformMessageLog().empty());

    // A NaN always counts as a change.
    t->SetLocalPosition(Vector3f(NAN, 0, 0));
    // NaN compares unequal to itself, so storing it a second time still counts as different and
    // sends a second message.
    t->SetLocalPosition(Vector3f(NAN, 0, 0));
    EXPECT_EQ(TransformMessageLog(), std::vector<std::string>({"t:Changed:1", "t:Changed:1"}));
    t->SetLocalPosition(Vector3f(0, 0, 0));

    struct Case
    {
        const char* name;
        void (*change)(Transform*);
        const char* message;
        uint32_t type;
    };
    // The cases run in order on one transform, and each starts from what the previous one left, so
    // moving a row can change the expected flags. The flags are hexadecimal: position sends 1,
    // rotation 2, both 3, and a scale change sends B. The fourth case alters nothing but the
    // scale, because position and rotation already match after the third, and it still reports B.
    // The last keeps type 2, since it leaves the scale alone.
    const Case cases[] = {
        {"scale back to one", [](Transform* x) { x->SetLocalScale(Vector3f(1, 1, 1)); }, "t:Changed:B", 0},
        {"rotation", [](Transform* x) { x->SetLocalRotation(Quaternionf(0, 0, 2, 0)); }, "t:Changed:2", 0},
        {"trs without scale",
         [](Transform* x) { x->SetLocalTRS(Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)); },
         "t:Changed:3", 0},
        {"trs with scale",
         [](Transform* x) { x->SetLocalTRS(Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 2, 1)); },
         "t:Changed:B", 2},
        {"position and rotation",
         [](Transform* x) { x->SetPositionAndRotation(Vector3f(0, 0, 0), Quaternionf(1, 0, 0, 0)); },
         "t:Changed:3", 2},
    };
    for (const Case& c : cases)
    {
        TransformMessageLog().clear();
        c.change(t);
        EXPECT_EQ(TransformMessageLog(), std::vector<std::string>({c.message})) << c.name;
        EXPECT_EQ(t->GetHierarchy()->transformType[t->GetNodeIndex()], c.type) << c.name;
    }

    // Rotations are stored normalised; a zero rotation becomes the identity.
    t->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    t->SetLocalRotation(Quaternionf(0, 0, 3, 4));
    EXPECT_NEAR(t->GetLocalRotation().z, 0.6f, 1e-6f);
    EXPECT_NEAR(t->GetLocalRotation().w, 0.8f, 1e-6f);

    // Without notification: nothing is sent and the hierarchy is not queued.
    TransformMessageLog().clear();
    t->SetPositionAndRotationWithoutNotification(Vector3f(3, 3, 3), Quaternionf(0, 1, 0, 0));
    EXPECT_TRUE(TransformMessageLog().empty());
    EXPECT_EQ(t->GetHierarchy()->pendingChangeFlags[t->GetNodeIndex()], 0u);
    ExpectNear(t->GetPosition(), Vector3f(3, 3, 3));
}

TEST_F(TransformComputations, EulerAnglesFollowEachRotationOrder)
{
    auto qx = [](float d) { return AxisAngle(1, 0, 0, d); };
    auto qy = [](float d) { return AxisAngle(0, 1, 0, d); };
    auto qz = [](float d) { return AxisAngle(0, 0, 1, d); };
    const float x = 30, y = 40, z = 50;
    // Indexed by the order argument. The rightmost factor turns first, so index 0 means x, y, z
    // and index 4 means z, x, y.
    const Quaternionf expected[6] = {
        qz(z) * qy(y) * qx(x), qy(y) * qz(z) * qx(x), qx(x) * qz(z) * qy(y),
        qz(z) * qx(x) * qy(y), qy(y) * qx(x) * qz(z), qx(x) * qy(y) * qz(z),
    };
    Transform* t = Make("t");
    for (int order = 0; order < 6; ++order)
    {
        t->SetLocalEulerAngles(Vector3f(x, y, z), order);
        const Quaternionf q = t->GetLocalRotation();
        // Components are compared one by one, unlike in ExpectSameRotation, so a result with the
        // opposite sign fails although it describes the same rotation.
        EXPECT_NEAR(q.x, expected[order].x, 1e-5f) << "order " << order;
        EXPECT_NEAR(q.y, expected[order].y, 1e-5f) << "order " << order;
        EXPECT_NEAR(q.z, expected[order].z, 1e-5f) << "order " << order;
        EXPECT_NEAR(q.w, expected[order].w, 1e-5f) << "order " << order;
    }
    t->SetLocalEulerAngles(Vector3f(90, 0, 0), 4);
    EXPECT_NEAR(t->GetLocalRotation().x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(t->GetLocalRotation().w, 0.70710678f, 1e-6f);
}

TEST_F(TransformComputations, WorldToLocalMatrixOfTheHierarchyMatchesTheTransform)
{
    BuildChain(Vector3f(1, -2, 0.5f));
    // This entry point takes a hierarchy and a node index, and the result is compared over its
    // three rows, without a bottom row.
    const Matrix3x4f m =
        TransformHierarchy::CalculateWorldToLocalMatrix(*leaf->GetHierarchy(), leaf->GetNodeIndex());
    const Mat inverse = InverseAffine(World(leaf));
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.Get(row, c), inverse.m[row][c], 1e-4) << row << "," << c;
}
} // namespace
