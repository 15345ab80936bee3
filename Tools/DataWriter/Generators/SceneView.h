#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DescribedField;
struct DescribedObject;

// A file's scene read from its described objects, for the bakes that run when the file is written
// (navigation, shadow maps): its game objects, their transforms and components, and the fields they hold.
namespace SceneDescription
{
const DescribedField* FindMember(const std::vector<DescribedField>& fields, const char* name);
// A number field (a LayerMask's bits for a one-member struct), or the fallback.
double NumberField(const DescribedObject& object, const char* name, double fallback);
Vector3f VectorField(const DescribedObject& object, const char* name, Vector3f fallback);
// Normalised; identity when absent.
Quaternionf RotationField(const DescribedObject& object, const char* name);
// A reference within the file; 0 for none or one outside it.
int64_t LocalReference(const DescribedObject& object, const char* name);

class SceneView
{
public:
    explicit SceneView(const std::vector<DescribedObject>& objects);

    const DescribedObject* Find(int64_t identifier) const;
    const std::vector<const DescribedObject*>& ComponentsOf(int64_t gameObject) const;
    int64_t ParentOf(int64_t gameObject) const;
    // Active up to and with `top`; what holds `top` (a prefab's inactive holder) is not asked unless top is 0.
    bool ActiveInHierarchy(int64_t gameObject, int64_t top = 0) const;
    bool IsUnder(int64_t gameObject, int64_t root) const;
    int32_t LayerOf(int64_t gameObject) const;
    // The world's matrix, position and rotation of a game object's transform.
    void WorldOf(int64_t gameObject, Matrix4x4f& matrix, Vector3f& position, Quaternionf& rotation) const;
    bool Has(int64_t gameObject, const char* className) const;
    // The class name a script component's MonoScript gives it.
    std::string ScriptClass(const DescribedObject& behaviour) const;
    std::vector<const DescribedObject*> Behaviours(const char* className) const;

private:
    const std::vector<DescribedObject>& m_Objects;
    std::map<int64_t, size_t> m_ByIdentifier;
    std::map<int64_t, std::vector<const DescribedObject*>> m_Components;
    std::map<int64_t, const DescribedObject*> m_TransformOf;
};
} // namespace SceneDescription
