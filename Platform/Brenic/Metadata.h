#pragma once

#include "Platform/Brenic/ClassRecord.h"

#include <cstdint>

// Finding classes and methods, and the relations between classes.

namespace brenic
{
// Registers and describes every class record linked into the program (Initialize calls it).
void RegisterLinkedClasses();

// Exact, case-sensitive namespace and simple name inside one image; null when absent.
ClassRecord* FindClass(const ImageRecord* image, const char* namespaze, const char* name);
// The image registered under that file name, or null.
const ImageRecord* FindImage(const char* name);
void ForEachClass(void (*visit)(ClassRecord* klass, void* user), void* user);
// Whether the pointer is a class record of this runtime (for conservative scans).
bool IsKnownClass(const ClassRecord* klass);

// The array class of an element class and rank, made on first request.
ClassRecord* GetArrayClass(ClassRecord* elementClass, int rank);
// Records that are not in the program's class list (those of generic instances) join the runtime on
// first use; returns the record.
ClassRecord* EnsureRegistered(ClassRecord* klass);
// The instance of a generic definition over these arguments: one the program already made, else, when
// every argument is a reference class and the definition has a shared instance, a copy of that body in
// which the System.Object parameters and bases stand for the arguments. Null when neither exists.
ClassRecord* MakeGenericInstance(ClassRecord* definition, ClassRecord* const* arguments, int32_t count);
// Bytes a value of the class takes as a field or array element (8 for references).
int32_t GetValueSize(const ClassRecord* klass);

// Class is base, derives from it, or implements it (base an interface).
bool IsSubclassOf(const ClassRecord* klass, const ClassRecord* base);
// Class is base or derives from it; interfaces are not considered.
bool InheritsFrom(const ClassRecord* klass, const ClassRecord* base);
bool HasAttribute(ClassRecord* const* attributes, int32_t count, const ClassRecord* attribute);

enum MethodSearchFlags
{
    kSearchInstanceOnly = 1,
    kSearchStaticOnly = 2,
    kSearchNoParameters = 4,
    kSearchDeclaredOnly = 8,
};
// The first method of that name (parameter count -1: any) in definition order, then in the bases.
MethodRecord* FindMethod(const ClassRecord* klass, const char* name, int32_t parameterCount, int flags = 0);
// The override a virtual call of the method on an object of this class reaches.
const MethodRecord* FindOverride(const ClassRecord* klass, const MethodRecord* method);
FieldRecord* FindField(const ClassRecord* klass, const char* name);

// Runs the class constructor once. Raises TypeInitializationException when it raised, then and later.
void EnsureClassInitialized(ClassRecord* klass);

// The reflection type object of a class (one per class) and back.
System::Object* GetTypeObject(ClassRecord* klass);
ClassRecord* ClassFromTypeObject(System::Object* typeObject);

// "Namespace.Outer/Inner", with "[]" for arrays, "&" by reference and generic arguments in <>; from
// malloc, because callers of the access layer free it with free().
char* GetTypeName(const TypeRecord* type);
} // namespace brenic
