/*
 * Defines the built-in messages as static objects, so constructing each one before main adds it to
 * the process's message list. It has no usable number until MessageDispatchTable::Initialize sorts
 * that list and assigns indices. The second argument is a sum of MessageOptions bits: 1 sends to
 * scripts, 4 skips disabled receivers, 8 marks a fast message. The parameter is absent, a type
 * record known here, or a class name that Initialize turns into a record.
 */
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"

#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

// Object model, meshes, animation and rendering.
MessageDef kOnDidModifyMotion("OnDidModifyMotion", 0);
MessageDef kOnDidDeleteMotion("OnDidDeleteMotion", 0);
MessageDef kOnDidModifyAvatar("OnDidModifyAvatar", 0);
MessageDef kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0);
MessageDef kOnDidModifyOverrideClip("OnDidModifyOverrideClip", 0);
MessageDef kOnLayersChanged("OnLayersChanged", 0);
MessageDef kOnCullSceneChanged("OnCullSceneChanged", 0);
MessageDef kForceRecreateCollider("ForceRecreateCollider", 0);
MessageDef kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0);
MessageDef kOnDidModifyMesh("OnDidModifyMesh", 0);
MessageDef kOnMeshFilterChanged("OnMeshFilterChanged", 0);
// The record is fetched while this unit's statics are being constructed, so GetClassTypeRecord has
// to work before main.
MessageDef kOnDidAddComponent("OnDidAddComponent", 0, Component::GetClassTypeRecord());
MessageDef kOnDidRemoveComponent("OnDidRemoveComponent", 0, Component::GetClassTypeRecord());
// The MessageParameterTypeName wrapper picks the constructor that leaves parameterType null and
// stores the name. Until Initialize resolves it, the message looks as if it had no parameter.
MessageDef kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 0, MessageParameterTypeName{"Mesh"});
MessageDef kOnSetPolygon2D("OnSetPolygon2D", 0, &BuiltinValueTypes::Polygon2D);
MessageDef kOnSpriteTilingPropertyChange("OnSpriteTilingPropertyChange", 0,
                                         MessageParameterTypeName{"SpriteRenderer"});
// Option 1 is kSendToScripts alone, so a class without its own handler for the message can still
// take it through its all-messages handler. With option 0 only a handler registered for that
// message, or inherited from a base, counts.
MessageDef kOnBecameVisible("OnBecameVisible", 1);
MessageDef kOnBecameInvisible("OnBecameInvisible", 1);
MessageDef kOnApplicationQuit("OnApplicationQuit", 1);
MessageDef kOnConnectedToServer("OnConnectedToServer", 1);
MessageDef kOnRectTransformRemoved("OnRectTransformRemoved", 1);
MessageDef kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 1);
MessageDef kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", 1);
MessageDef kOnTransformParentChanged("OnTransformParentChanged", 1);
MessageDef kOnTransformChildrenChanged("OnTransformChildrenChanged", 1);
MessageDef kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 1);
MessageDef kOnCanvasGroupChanged("OnCanvasGroupChanged", 1);
MessageDef kOnApplicationPause("OnApplicationPause", 1, &BuiltinValueTypes::Bool);
MessageDef kOnApplicationFocus("OnApplicationFocus", 1, &BuiltinValueTypes::Bool);
MessageDef kOnLevelWasLoaded("OnLevelWasLoaded", 1, &BuiltinValueTypes::Int);
// The trailing string is parameterClassName, a label for what the int means. It plays no part in
// matching handlers to messages; Initialize only compares it between definitions that share a
// name.
MessageDef kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, &BuiltinValueTypes::Int,
                                            "NetworkConnectionError");
MessageDef kOnFailedToConnect("OnFailedToConnect", 1, &BuiltinValueTypes::Int, "NetworkConnectionError");
MessageDef kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, &BuiltinValueTypes::Int,
                                           "NetworkDisconnection");
MessageDef kOnDisconnectedFromServer("OnDisconnectedFromServer", 1, &BuiltinValueTypes::Int,
                                     "NetworkDisconnection");
MessageDef kOnMasterServerEvent("OnMasterServerEvent", 1, &BuiltinValueTypes::Int, "MasterServerEvent");
MessageDef kOnServerInitialized("OnServerInitialized", 1, &BuiltinValueTypes::Int, "NetworkPlayer");
MessageDef kOnPlayerConnected("OnPlayerConnected", 1, &BuiltinValueTypes::Int, "NetworkPlayer");
MessageDef kOnPlayerDisconnected("OnPlayerDisconnected", 1, &BuiltinValueTypes::Int, "NetworkPlayer");
MessageDef kOnTerrainChanged("OnTerrainChanged", 1, &BuiltinValueTypes::Int, "TerrainChangedFlags");
MessageDef kOnControllerColliderHit("OnControllerColliderHit", 1,
                                    MessageParameterTypeName{"ControllerColliderHit"});
// 5 is 1 + 4: sent to scripts, with kDontSendToDisabled set. Without bit 8 these are numbered
// after the fast messages.
MessageDef kOnPreCull("OnPreCull", 5);
MessageDef kOnPostRender("OnPostRender", 5);
MessageDef kOnPreRender("OnPreRender", 5);
// 8 is kFastMessage alone. The message gets an index in the leading fast group, and all-messages
// handlers do not receive it because the script bit is clear.
MessageDef kOnTransformChanged("OnTransformChanged", 8, &BuiltinValueTypes::Int);
// 13 is 1 + 4 + 8: a fast message for scripts that also carries kDontSendToDisabled.
MessageDef kOnWillRenderObject("OnWillRenderObject", 13);

// Physics and animation.
MessageDef kOnAnimatorMove("OnAnimatorMove", 13);
// A separate message from kOnAnimatorMove: with option 0 it cannot fall back to an all-messages
// handler, and it carries RootMotionData where the other has no parameter.
MessageDef kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, &BuiltinValueTypes::RootMotionData);
MessageDef kOnAnimatorIK("OnAnimatorIK", 13, &BuiltinValueTypes::Int);
MessageDef kOnParticleCollision("OnParticleCollision", 1, GameObject::GetClassTypeRecord());
MessageDef kOnParticleTrigger("OnParticleTrigger", 1);
MessageDef kOnTriggerEnter("OnTriggerEnter", 1, MessageParameterTypeName{"Collider"});
MessageDef kOnTriggerExit("OnTriggerExit", 1, MessageParameterTypeName{"Collider"});
// 9 is 1 + 8, so this one is fast, while the matching enter and exit messages with option 1 are
// not.
MessageDef kOnTriggerStay("OnTriggerStay", 9, MessageParameterTypeName{"Collider"});
MessageDef kOnCollisionEnter("OnCollisionEnter", 9, &BuiltinValueTypes::Collision);
MessageDef kOnCollisionExit("OnCollisionExit", 9, &BuiltinValueTypes::Collision);
MessageDef kOnCollisionStay("OnCollisionStay", 9, &BuiltinValueTypes::Collision);
MessageDef kOnJointBreak("OnJointBreak", 1, &BuiltinValueTypes::Float);
// 12 is 4 + 8: fast and marked kDontSendToDisabled, but without the script bit.
MessageDef kOnDidVelocityChange("OnDidVelocityChange", 12, &BuiltinValueTypes::Vector3f);

// Composite colliders.
MessageDef kOnCompositeColliderAdded("OnCompositeColliderAdded", 0,
                                     MessageParameterTypeName{"CompositeCollider2D"});
MessageDef kOnCompositeColliderRemoved("OnCompositeColliderRemoved", 0,
                                       MessageParameterTypeName{"CompositeCollider2D"});

// Two-dimensional physics.
MessageDef kOnCollisionEnter2D("OnCollisionEnter2D", 9, &BuiltinValueTypes::Collision2D);
MessageDef kOnCollisionExit2D("OnCollisionExit2D", 9, &BuiltinValueTypes::Collision2D);
MessageDef kOnCollisionStay2D("OnCollisionStay2D", 9, &BuiltinValueTypes::Collision2D);
MessageDef kOnTriggerEnter2D("OnTriggerEnter2D", 1, MessageParameterTypeName{"Collider2D"});
MessageDef kOnTriggerExit2D("OnTriggerExit2D", 1, MessageParameterTypeName{"Collider2D"});
MessageDef kOnTriggerStay2D("OnTriggerStay2D", 1, MessageParameterTypeName{"Collider2D"});
MessageDef kOnJointBreak2D("OnJointBreak2D", 1, MessageParameterTypeName{"Joint2D"});

// The body is empty because the reference is what matters: Initialize calls this function, so a
// linker taking this unit from a static library has to keep it, and the constructors above run.
// Without the call the unit could be dropped and its messages would be missing from the list.
void LinkBuiltinMessages()
{
}
