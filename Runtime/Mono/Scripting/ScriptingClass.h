/*
 * Declares the engine's free functions for looking up and inspecting managed metadata through
 * opaque handles. Callers get a class by name, from a type descriptor or from a reflection type
 * object, then pass that handle to the other class queries. Field handles come from the class
 * queries and lead on to type descriptors, which lead back to classes. Names come back as pointers
 * into runtime records, except for the type name at the end, which the caller owns.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Images, classes, fields and type descriptors of the managed runtime.

ScriptingImagePtr ScriptingGetCorlibImage();
// Borrowed text that belongs to the image record; do not free it.
const char* ScriptingImageGetName(ScriptingImagePtr image);

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* namespaze, const char* name);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetImageName(ScriptingClassPtr klass);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringClass(ScriptingClassPtr klass);
// This and the next two functions append to the array without clearing it, so a reused array keeps
// its earlier entries.
void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out);
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ScriptingClassInheritsFrom(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsGenericDefinition(ScriptingClassPtr klass);
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
// Takes the array class itself, unlike the next function, which takes the class of the elements.
int32_t ScriptingClassGetElementSize(ScriptingClassPtr arrayClass);
// Bytes one element of this class occupies in an array: 0 for void, 2 for a char, 8 for a
// reference, and -1 for kinds that cannot be elements.
int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int rank);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
// Null unless the class is an array or an enum with an element class set.
ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr klass);
// Null in, null out.
ScriptingObjectPtr ScriptingClassGetSystemTypeObject(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromSystemTypeObject(ScriptingObjectPtr typeObject);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);

const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
int ScriptingFieldGetOffset(ScriptingFieldPtr field);
uint16_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
// A new instance of the field's occurrence-th attribute of that class, as it was declared; null when
// the field has fewer.
ScriptingObjectPtr ScriptingFieldNewAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass,
                                              int occurrence);

uint8_t ScriptingTypeGetKind(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
// The element class for array types, otherwise the type's own class.
ScriptingClassPtr ScriptingTypeGetElementClass(ScriptingTypePtr type);
// The caller frees the text with free().
char* ScriptingTypeGetName(ScriptingTypePtr type);
