/*
 * Answers engine questions about managed metadata, either by reading fields of the brenic
 * runtime's records or by passing the question to a brenic function. A typical path starts at an
 * image, finds a class by namespace and name, and goes on from there to its parent, members or
 * type descriptor. From a type descriptor the path leads back to a class. The code keeps no state
 * of its own, and where a record is read directly its handle must be non-null.
 */
#include "Runtime/Mono/Scripting/ScriptingClass.h"

#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"

ScriptingImagePtr ScriptingGetCorlibImage()
{
    return brenic::GetCorlibImage();
}

const char* ScriptingImageGetName(ScriptingImagePtr image)
{
    return image->name;
}

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* namespaze, const char* name)
{
    return brenic::FindClass(image, namespaze, name);
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return klass->image;
}

const char* ScriptingClassGetImageName(ScriptingClassPtr klass)
{
    // Two hops, so both the class and its image must be present.
    return klass->image->name;
}

const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return klass->name;
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return klass->namespaze;
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return klass->parent;
}

ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass)
{
    return klass->declaringClass;
}

void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    // A count of zero adds nothing, so the array pointer is not read for a class without nested
    // types.
    for (int32_t i = 0; i < klass->nestedClassCount; ++i)
        out.push_back(klass->nestedClasses[i]);
}

void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out)
{
    // Walks this class's own table and takes no step to klass->parent. Each raw record is wrapped,
    // because engine code passes methods around as ScriptingMethodPtr values.
    for (int32_t i = 0; i < klass->methodCount; ++i)
        out.push_back(ScriptingMethodPtr(klass->methods[i]));
}

void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out)
{
    // The handle is the address of the entry inside the class's field table, not a copy, so it
    // stays tied to that table.
    for (int32_t i = 0; i < klass->fieldCount; ++i)
        out.push_back(&klass->fields[i]);
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    return brenic::FindField(klass, name);
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return brenic::IsSubclassOf(klass, base);
}

bool ScriptingClassInheritsFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return brenic::InheritsFrom(klass, base);
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return (klass->traits & brenic::kClassValueType) != 0;
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return (klass->traits & brenic::kClassEnum) != 0;
}

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return (klass->typeFlags & brenic::kTypeAttributeAbstract) != 0;
}

bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    // A generic parameter, such as the T of a generic class, counts as an interface here even when
    // its interface flag is clear.
    return (klass->typeFlags & brenic::kTypeAttributeInterface) != 0 || (klass->traits & brenic::kClassGenericParameter) != 0;
}

bool ScriptingClassIsGenericDefinition(ScriptingClassPtr klass)
{
    return (klass->traits & brenic::kClassGenericDefinition) != 0;
}

bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass)
{
    return (klass->traits & brenic::kClassGenericInstance) != 0;
}

uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return klass->typeFlags;
}

int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return klass->instanceSize;
}

int32_t ScriptingClassGetElementSize(ScriptingClassPtr arrayClass)
{
    return arrayClass->elementSize;
}

int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass)
{
    // Has to run before the switch: an instance of a generic class is measured through its
    // definition, so the definition's kind picks the case.
    if (klass->traits & brenic::kClassGenericInstance)
        return ScriptingClassGetArrayElementSize(klass->genericDefinition);
    switch (klass->kind)
    {
    case brenic::kTypeVoid:
        return 0;
    case brenic::kTypeBoolean:
    case brenic::kTypeI1:
    case brenic::kTypeU1:
        return 1;
    case brenic::kTypeChar:
    case brenic::kTypeI2:
    case brenic::kTypeU2:
        return 2;
    case brenic::kTypeI4:
    case brenic::kTypeU4:
    case brenic::kTypeR4:
        return 4;
    // The one kind whose size varies from class to class, so the runtime is asked for it.
    case brenic::kTypeValueType:
        return brenic::GetValueSize(klass);
    // These kinds have no array element size. The caller must test for -1 before multiplying by
    // the result.
    case brenic::kTypeEnd:
    case brenic::kTypeTypedByRef:
    case brenic::kTypeByRef:
    case brenic::kTypeFnPtr:
    case brenic::kTypeCModReqd:
    case brenic::kTypeCModOpt:
        return -1;
    // Every kind not listed above takes one 8-byte slot. A class instance lands here too, since an
    // array stores the reference and not the object: 10 such elements take 80 bytes.
    default:
        return 8;
    }
}

ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int rank)
{
    return brenic::GetArrayClass(elementClass, rank);
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    // The descriptor is embedded in the class record, so this address is valid as long as the
    // class is and must not be freed.
    return &klass->ownType;
}

ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr klass)
{
    // Either trait is enough, but the link must also be set. Any other class gives null, even if
    // its elementClass is filled in.
    if ((klass->traits & (brenic::kClassArray | brenic::kClassEnum)) && klass->elementClass != nullptr)
        return &klass->elementClass->ownType;
    return nullptr;
}

ScriptingObjectPtr ScriptingClassGetSystemTypeObject(ScriptingClassPtr klass)
{
    return brenic::GetTypeObject(klass);
}

ScriptingClassPtr ScriptingClassFromSystemTypeObject(ScriptingObjectPtr typeObject)
{
    return brenic::ClassFromTypeObject(typeObject);
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return brenic::HasAttribute(klass->attributes, klass->attributeCount, attributeClass);
}

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return field->name;
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return field->type;
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return field->parent;
}

int ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return field->offset;
}

uint16_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    return field->flags;
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return brenic::HasAttribute(field->attributes, field->attributeCount, attributeClass);
}

ScriptingObjectPtr ScriptingFieldNewAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass,
                                              int occurrence)
{
    // The decrement sits behind the &&, so only matching attributes use up the count. With
    // attributes A, B, A and occurrence 1 for class A, index 0 lowers the count to 0, index 1 is
    // passed over, and index 2 is created. The index handed on is the position in the whole list,
    // not among the matches. A negative occurrence finds nothing.
    for (int32_t i = 0; i < field->attributeCount; ++i)
        if (brenic::InheritsFrom(field->attributes[i], attributeClass) && occurrence-- == 0)
            return brenic::NewFieldAttribute(field, i);
    return nullptr;
}

uint8_t ScriptingTypeGetKind(ScriptingTypePtr type)
{
    return type->kind;
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    return type->klass;
}

ScriptingClassPtr ScriptingTypeGetElementClass(ScriptingTypePtr type)
{
    // Strips one array level only: int[][] gives the class of int[], and int[] gives int. A type
    // that is not an array gives its own class, so the result does not tell whether the type was
    // an array.
    if (type->kind == brenic::kTypeSZArray || type->kind == brenic::kTypeArray)
        return type->klass->elementClass;
    return type->klass;
}

char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    return brenic::GetTypeName(type);
}
