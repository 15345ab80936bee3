/*
 * Answers questions about a list of described objects as if it were a loaded scene: field values
 * with fallbacks, components, parents, activity and world placement. The constructor indexes the
 * list once by identifier and by owning game object, and the hierarchy methods climb from a game
 * object through its transform's m_Father to the next game object. The indexes keep positions in
 * and pointers into the caller's vector, so it must outlive the view and must not grow or be
 * reordered meanwhile.
 */
#include "Tools/DataWriter/Generators/SceneView.h"

#include "Tools/DataWriter/DescribedObject.h"

namespace SceneDescription
{
namespace
{
// The type name decides which member holds the value: real for float and double, integer for the
// rest. A struct with a single child is unwrapped until a plain value is reached.
double NumberOf(const DescribedField& field)
{
    if (field.kind == DescribedField::kStruct && field.children.size() == 1)
        return NumberOf(field.children[0]); // a LayerMask's bits
    return field.type == "float" || field.type == "double" ? field.real : double(field.integer);
}
} // namespace

const DescribedField* FindMember(const std::vector<DescribedField>& fields, const char* name)
{
    for (const DescribedField& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// The fallback also covers a field of another kind, such as a reference.
double NumberField(const DescribedObject& object, const char* name, double fallback)
{
    const DescribedField* field = FindMember(object.fields, name);
    return field != nullptr && (field->kind == DescribedField::kBasic || field->kind == DescribedField::kStruct)
               ? NumberOf(*field)
               : fallback;
}

Vector3f VectorField(const DescribedObject& object, const char* name, Vector3f fallback)
{
    const DescribedField* field = FindMember(object.fields, name);
    if (field == nullptr || field->kind != DescribedField::kStruct)
        return fallback;
    // A vector missing one component is not patched up: the whole fallback is used.
    const DescribedField *x = FindMember(field->children, "x"), *y = FindMember(field->children, "y"),
                         *z = FindMember(field->children, "z");
    return x && y && z ? Vector3f(float(x->real), float(y->real), float(z->real)) : fallback;
}

Quaternionf RotationField(const DescribedObject& object, const char* name)
{
    const DescribedField* field = FindMember(object.fields, name);
    if (field == nullptr || field->kind != DescribedField::kStruct)
        return Quaternionf(0, 0, 0, 1);
    const DescribedField *x = FindMember(field->children, "x"), *y = FindMember(field->children, "y"),
                         *z = FindMember(field->children, "z"), *w = FindMember(field->children, "w");
    // Normalized because described numbers are often rounded: (0, 0.7, 0, 0.7) has length 0.99 and
    // becomes about (0, 0.707, 0, 0.707).
    return x && y && z && w ? Normalize(Quaternionf(float(x->real), float(y->real), float(z->real), float(w->real)))
                            : Quaternionf(0, 0, 0, 1);
}

// A reference into another file gives 0 like an empty one, since its pathID could match an
// unrelated object here.
int64_t LocalReference(const DescribedObject& object, const char* name)
{
    const DescribedField* field = FindMember(object.fields, name);
    return field != nullptr && field->kind == DescribedField::kReference && field->fileID == 0 ? field->pathID : 0;
}

SceneView::SceneView(const std::vector<DescribedObject>& objects) : m_Objects(objects)
{
    // If two objects share an identifier, the later one is found.
    for (size_t i = 0; i < objects.size(); ++i)
        m_ByIdentifier[objects[i].localIdentifier] = i;
    for (const DescribedObject& object : objects)
        if (object.className != "GameObject" && object.className != "MonoScript")
            if (const int64_t owner = LocalReference(object, "m_GameObject"))
            {
                m_Components[owner].push_back(&object);
                if (object.className == "Transform")
                    m_TransformOf[owner] = &object;
            }
}

const DescribedObject* SceneView::Find(int64_t identifier) const
{
    const auto found = m_ByIdentifier.find(identifier);
    return found != m_ByIdentifier.end() ? &m_Objects[found->second] : nullptr;
}

const std::vector<const DescribedObject*>& SceneView::ComponentsOf(int64_t gameObject) const
{
    static const std::vector<const DescribedObject*> kNone;
    const auto found = m_Components.find(gameObject);
    return found != m_Components.end() ? found->second : kNone;
}

// Gives 0 for a root, for an object without a transform and for a father that is not in the list,
// which ends the climbing loops below.
int64_t SceneView::ParentOf(int64_t gameObject) const
{
    const auto transform = m_TransformOf.find(gameObject);
    if (transform == m_TransformOf.end())
        return 0;
    const DescribedObject* father = Find(LocalReference(*transform->second, "m_Father"));
    return father != nullptr ? LocalReference(*father, "m_GameObject") : 0;
}

bool SceneView::ActiveInHierarchy(int64_t gameObject, int64_t top) const
{
    // The depth limit ends the walk if fathers form a circle. top itself is still tested but
    // nothing above it; a top that is not on the way up, such as 0, means the whole chain counts.
    // A missing m_IsActive counts as active.
    for (int depth = 0; gameObject != 0 && depth < 1024; ++depth, gameObject = ParentOf(gameObject))
    {
        const DescribedObject* object = Find(gameObject);
        if (object == nullptr || NumberField(*object, "m_IsActive", 1) == 0)
            return false;
        if (gameObject == top)
            break;
    }
    return true;
}

// An object counts as under itself; a root of 0 matches nothing.
bool SceneView::IsUnder(int64_t gameObject, int64_t root) const
{
    for (int depth = 0; gameObject != 0 && depth < 1024; ++depth, gameObject = ParentOf(gameObject))
        if (gameObject == root)
            return true;
    return false;
}

int32_t SceneView::LayerOf(int64_t gameObject) const
{
    const DescribedObject* object = Find(gameObject);
    return object != nullptr ? int32_t(NumberField(*object, "m_Layer", 0)) : 0;
}

void SceneView::WorldOf(int64_t gameObject, Matrix4x4f& matrix, Vector3f& position, Quaternionf& rotation) const
{
    matrix.SetIdentity();
    rotation = Quaternionf(0, 0, 0, 1);
    std::vector<const DescribedObject*> chain;
    for (int depth = 0; gameObject != 0 && depth < 1024; ++depth, gameObject = ParentOf(gameObject))
    {
        const auto transform = m_TransformOf.find(gameObject);
        if (transform == m_TransformOf.end())
            break;
        chain.push_back(transform->second);
    }
    // The chain was gathered from the object upwards and is applied from the root down, since a
    // local transform is relative to its parent: a child at (1, 0, 0) under an unrotated, unscaled
    // parent at (10, 0, 0) ends at (11, 0, 0). Rotation is accumulated apart from the matrix, so
    // scale does not enter it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        Matrix4x4f local;
        const Quaternionf localRotation = RotationField(**it, "m_LocalRotation");
        local.SetTRS(VectorField(**it, "m_LocalPosition", Vector3f(0, 0, 0)), localRotation,
                     VectorField(**it, "m_LocalScale", Vector3f(1, 1, 1)));
        matrix *= local;
        rotation = Normalize(rotation * localRotation);
    }
    position = matrix.GetPosition();
}

bool SceneView::Has(int64_t gameObject, const char* className) const
{
    for (const DescribedObject* component : ComponentsOf(gameObject))
        if (component->className == className)
            return true;
    return false;
}

// The class name lies in the script object that m_Script refers to; a script in another file gives
// an empty name.
std::string SceneView::ScriptClass(const DescribedObject& behaviour) const
{
    const DescribedObject* script = Find(LocalReference(behaviour, "m_Script"));
    if (script == nullptr)
        return std::string();
    const DescribedField* name = FindMember(script->fields, "m_ClassName");
    return name != nullptr ? name->text : std::string();
}

std::vector<const DescribedObject*> SceneView::Behaviours(const char* className) const
{
    std::vector<const DescribedObject*> found;
    for (const DescribedObject& object : m_Objects)
        if (object.className == "MonoBehaviour" && ScriptClass(object) == className)
            found.push_back(&object);
    return found;
}
} // namespace SceneDescription
