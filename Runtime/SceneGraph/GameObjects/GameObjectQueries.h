#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class Component;
class GameObject;
class Object;
struct MessageDef;
struct MessageData;
struct TypeRecord;

// Every game object active in the hierarchy, in the map's order; ones destroyed meanwhile are skipped.
void BroadcastMessageToAllObjects(const MessageDef& message, MessageData& data);
void CollectActiveGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result);
// First component of the class (or derived) that is enabled, on the active game objects with the tag.
Component* FirstEnabledComponentWithTag(uint32_t tag, const TypeRecord* type);
// The camera class is looked up by name: null while the build has no camera.
Component* FirstEnabledMainCamera();
Component* FindScriptOrComponent(GameObject& gameObject, const TypeRecord* type, void* scriptObject);
void CollectComponentsInTree(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Component*>& result);
Component* FindComponentInParents(GameObject& gameObject, const TypeRecord* type);
Component* GetTransformOf(Object* object);
int32_t TagFromNameForScript(const char* tagName, Object* context);
core::string BuildHierarchyPath(Object* object);
core::string ScenePathText(Object* object);
core::string DescribeObject(Object* object);

// The script class of a script object, for FindScriptOrComponent; installed by the scripting bridge.
void SetScriptObjectClassFunction(void* (*getScriptObjectClass)(void* scriptObject));
