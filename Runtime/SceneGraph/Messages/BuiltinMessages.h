/*
 * Declares the built-in messages so that code registering handlers or sending can refer to the
 * same objects. The objects are compared and filed by messageIndex, which is -1 until
 * MessageDispatchTable::Initialize has numbered them, so handlers have to be registered after that
 * call. A message added here needs a matching definition in the source file, where its options and
 * parameter type are set.
 */
#pragma once

#include "Runtime/SceneGraph/Messages/MessageDef.h"

// The engine's built-in messages. Parameter classes of higher layers are named and resolved when the
// messages are numbered; classes the build lacks get one placeholder per name.

// Object model, meshes, animation and rendering.
extern MessageDef kOnDidModifyMotion;
extern MessageDef kOnDidDeleteMotion;
extern MessageDef kOnDidModifyAvatar;
extern MessageDef kOnDidModifyAnimatorController;
extern MessageDef kOnDidModifyOverrideClip;
extern MessageDef kOnLayersChanged;
extern MessageDef kOnCullSceneChanged;
// Declaration order has no bearing on numbering. Initialize puts fast messages first and then
// sorts by name, so this one comes after the fast kOnTransformChanged but ahead of the non-fast
// messages whose names start with "On".
extern MessageDef kForceRecreateCollider;
extern MessageDef kOnDidModifyMeshBounds;
extern MessageDef kOnDidModifyMesh;
extern MessageDef kOnMeshFilterChanged;
extern MessageDef kOnDidAddComponent;
extern MessageDef kOnDidRemoveComponent;
extern MessageDef kOnDidModifyMeshDelete;
extern MessageDef kOnSetPolygon2D;
extern MessageDef kOnSpriteTilingPropertyChange;
extern MessageDef kOnBecameVisible;
extern MessageDef kOnBecameInvisible;
extern MessageDef kOnApplicationQuit;
extern MessageDef kOnConnectedToServer;
extern MessageDef kOnRectTransformRemoved;
extern MessageDef kOnRectTransformDimensionsChange;
extern MessageDef kOnBeforeTransformParentChanged;
extern MessageDef kOnTransformParentChanged;
extern MessageDef kOnTransformChildrenChanged;
extern MessageDef kOnCanvasHierarchyChanged;
extern MessageDef kOnCanvasGroupChanged;
extern MessageDef kOnApplicationPause;
extern MessageDef kOnApplicationFocus;
extern MessageDef kOnLevelWasLoaded;
extern MessageDef kOnFailedToConnectToMasterServer;
extern MessageDef kOnFailedToConnect;
extern MessageDef kOnDisconnectedFromMasterServer;
extern MessageDef kOnDisconnectedFromServer;
extern MessageDef kOnMasterServerEvent;
extern MessageDef kOnServerInitialized;
extern MessageDef kOnPlayerConnected;
extern MessageDef kOnPlayerDisconnected;
extern MessageDef kOnTerrainChanged;
extern MessageDef kOnControllerColliderHit;
extern MessageDef kOnPreCull;
extern MessageDef kOnPostRender;
extern MessageDef kOnPreRender;
extern MessageDef kOnTransformChanged;
extern MessageDef kOnWillRenderObject;

// Physics and animation.
extern MessageDef kOnAnimatorMove;
// Has its own index apart from kOnAnimatorMove, so a class that wants both must register a handler
// for each.
extern MessageDef kOnAnimatorMoveBuiltin;
extern MessageDef kOnAnimatorIK;
extern MessageDef kOnParticleCollision;
extern MessageDef kOnParticleTrigger;
extern MessageDef kOnTriggerEnter;
extern MessageDef kOnTriggerExit;
extern MessageDef kOnTriggerStay;
extern MessageDef kOnCollisionEnter;
extern MessageDef kOnCollisionExit;
extern MessageDef kOnCollisionStay;
extern MessageDef kOnJointBreak;
extern MessageDef kOnDidVelocityChange;

// Composite colliders.
extern MessageDef kOnCompositeColliderAdded;
extern MessageDef kOnCompositeColliderRemoved;

// Two-dimensional physics.
extern MessageDef kOnCollisionEnter2D;
// The two-dimensional messages are independent of their three-dimensional namesakes: a handler for
// kOnCollisionExit is not called for this one, and the parameter record differs as well.
extern MessageDef kOnCollisionExit2D;
extern MessageDef kOnCollisionStay2D;
extern MessageDef kOnTriggerEnter2D;
extern MessageDef kOnTriggerExit2D;
extern MessageDef kOnTriggerStay2D;
extern MessageDef kOnJointBreak2D;

// Keeps the messages' unit in every program that numbers messages.
void LinkBuiltinMessages();
