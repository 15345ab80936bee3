/*
 * Groups pointers to managed classes and methods into one plain struct per engine area, so native
 * code can reach a managed type through a field rather than look it up by name at each use. Every
 * struct pairs its pointer fields with a static slot table and the table's length, and a free
 * function hands out the record by reference. Callers go through that function instead of making a
 * record of their own, since the structs give their fields no initial values.
 */
#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassRecord.h"

// The engine modules' own records of "PlimoEngine.dll" classes and methods, filled on first use like the
// core record.

struct PhysicsScriptingClasses
{
    ScriptingClassPtr boxCollider;
    ScriptingClassPtr capsuleCollider;
    ScriptingClassPtr collider;
    ScriptingClassPtr collision;
    ScriptingClassPtr contactPoint;
    ScriptingClassPtr controllerColliderHit;
    ScriptingClassPtr meshCollider;
    ScriptingMethodPtr raycast;
    ScriptingMethodPtr raycastAll;
    ScriptingClassPtr raycastHit;
    ScriptingClassPtr sphereCollider;
    // Declared without a size, so code that sees only this declaration cannot take sizeof the
    // table; kSlotCount carries the length.
    static const ScriptingRecordSlot kSlots[];
    static const size_t kSlotCount;
};

struct NavigationScriptingClasses
{
    ScriptingMethodPtr internalCallOnNavMeshPreUpdate;
    ScriptingClassPtr navMeshBuildSource;
    ScriptingClassPtr navMeshTriangulation;
    static const ScriptingRecordSlot kSlots[];
    static const size_t kSlotCount;
};

struct AudioScriptingClasses
{
    ScriptingClassPtr audioClipPlayable;
    ScriptingClassPtr audioMixerPlayable;
    ScriptingClassPtr audioPlayableOutput;
    ScriptingMethodPtr invokePCMReaderCallbackInternal;
    ScriptingMethodPtr invokePCMSetPositionCallbackInternal;
    ScriptingMethodPtr invokeOnAudioConfigurationChanged;
    // Kept in the audio record, so code that needs this class calls GetAudioScriptingClasses.
    ScriptingClassPtr webCamDevice;
    static const ScriptingRecordSlot kSlots[];
    static const size_t kSlotCount;
};

struct TextScriptingClasses
{
    ScriptingClassPtr characterInfo;
    ScriptingMethodPtr invokeTextureRebuiltInternal;
    ScriptingClassPtr textGenerator;
    ScriptingClassPtr uiCharInfo;
    ScriptingClassPtr uiLineInfo;
    ScriptingClassPtr uiVertex;
    static const ScriptingRecordSlot kSlots[];
    static const size_t kSlotCount;
};

struct IMGUIScriptingClasses
{
    ScriptingMethodPtr internalMakeMasterEventCurrent;
    ScriptingMethodPtr callWindowDelegate;
    ScriptingClassPtr guiSkin;
    ScriptingClassPtr guiStyle;
    ScriptingMethodPtr getGUITargetAttrValue;
    ScriptingMethodPtr endContainerGUIFromException;
    ScriptingMethodPtr endGUIFromException;
    ScriptingMethodPtr processEvent;
    ScriptingMethodPtr beginGUI;
    ScriptingMethodPtr endGUI;
    ScriptingMethodPtr removeCapture;
    ScriptingMethodPtr takeCapture;
    ScriptingClassPtr sliderState;
    ScriptingClassPtr stylePainter;
    static const ScriptingRecordSlot kSlots[];
    static const size_t kSlotCount;
};

// A reference comes back, so the record itself needs no null test; a single entry may, as
// ForwardLogToScripts does with the core record's callLogCallback.
PhysicsScriptingClasses& GetPhysicsScriptingClasses();
NavigationScriptingClasses& GetNavigationScriptingClasses();
AudioScriptingClasses& GetAudioScriptingClasses();
TextScriptingClasses& GetTextScriptingClasses();
IMGUIScriptingClasses& GetIMGUIScriptingClasses();
