#pragma once

// The methods a managed class may declare for the engine to find by name: its messages, plus the
// runtime's own (Ctor, Cctor, Finalize). A describe block registers each one the class itself
// declares, so message methods never need a d.Method line of their own.
#define PLIMO_MESSAGE_NAMES(X)                                                                             \
    X(Update) X(LateUpdate) X(FixedUpdate) X(Awake) X(Start) X(Main) X(OnRenderObject) X(OnEnable)       \
    X(OnDisable) X(OnRenderImage) X(OnDrawGizmos) X(OnGUI) X(OnValidate) X(OnSerializeNetworkView)         \
    X(OnNetworkInstantiate) X(OnDestroy) X(OnAudioFilterRead) X(OnDidApplyAnimationProperties)             \
    X(OnStateEnter) X(OnStateExit) X(OnStateUpdate) X(OnStateMove) X(OnStateIK) X(OnStateMachineEnter)     \
    X(OnStateMachineExit) X(OnAnimatorIK) X(OnAnimatorMove) X(OnApplicationFocus) X(OnApplicationPause)    \
    X(OnApplicationQuit) X(OnBecameInvisible) X(OnBecameVisible) X(OnBeforeTransformParentChanged)         \
    X(OnCollisionEnter) X(OnCollisionExit) X(OnCollisionStay) X(OnControllerColliderHit)                   \
    X(OnConnectedToServer) X(OnDisconnectedFromServer) X(OnFailedToConnect) X(OnJointBreak)                \
    X(OnLevelWasLoaded) X(OnParticleCollision) X(OnPlayerConnected) X(OnPlayerDisconnected)                \
    X(OnPostRender) X(OnPreCull) X(OnPreRender) X(OnServerInitialized) X(OnTransformChildrenChanged)       \
    X(OnTransformParentChanged) X(OnTriggerEnter) X(OnTriggerExit) X(OnTriggerStay) X(OnWillRenderObject)  \
    X(OnRectTransformDimensionsChange) X(OnMasterServerEvent) X(OnFailedToConnectToMasterServer)           \
    X(OnDisconnectedFromMasterServer)
