/*
 * Describes, as data, which managed classes and methods each engine module needs, and gives access
 * to one record per module. Every table entry holds a namespace, a class name, a method name or
 * null, a flag for whether the entry is required, and the byte offset of the record member it
 * belongs to. The getters at the end pass on to a shared template, so the five records differ only
 * in their tables and members. Adding a slot takes a new member in the record and a matching entry
 * here.
 */
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"

#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

namespace
{
// Namespaces that only the tables in this file use; the other entries take the shared engine
// namespace.
const char kAI[] = "PlimoEngine.AI";
const char kAudio[] = "PlimoEngine.Audio";
} // namespace

// Defines a record's entry count from the table itself, so it follows when entries are added or
// removed. It has to come after the table's definition, because sizeof needs the complete array.
// The semicolon is part of the macro, which is why the uses have none.
#define PLIMO_RECORD_SLOT_COUNT(Record)                                                                      \
    const size_t Record::kSlotCount = sizeof(Record::kSlots) / sizeof(Record::kSlots[0]);

// An entry with a null method name stands for the class itself; "Physics" with "Raycast" stands
// for that method. The offset carries no type, so the compiler does not notice if a class entry
// names a method member or the other way round. The order of entries is free, since the offset and
// not the position identifies the member. Contact point and raycast hit are the two optional
// entries here.
const ScriptingRecordSlot PhysicsScriptingClasses::kSlots[] = {
    {Scripting::kEngineNamespace, "BoxCollider", nullptr, true,
     offsetof(PhysicsScriptingClasses, boxCollider)},
    {Scripting::kEngineNamespace, "CapsuleCollider", nullptr, true,
     offsetof(PhysicsScriptingClasses, capsuleCollider)},
    {Scripting::kEngineNamespace, "Collider", nullptr, true, offsetof(PhysicsScriptingClasses, collider)},
    {Scripting::kEngineNamespace, "Collision", nullptr, true, offsetof(PhysicsScriptingClasses, collision)},
    {Scripting::kEngineNamespace, "ContactPoint", nullptr, false,
     offsetof(PhysicsScriptingClasses, contactPoint)},
    {Scripting::kEngineNamespace, "ControllerColliderHit", nullptr, true,
     offsetof(PhysicsScriptingClasses, controllerColliderHit)},
    {Scripting::kEngineNamespace, "MeshCollider", nullptr, true,
     offsetof(PhysicsScriptingClasses, meshCollider)},
    {Scripting::kEngineNamespace, "Physics", "Raycast", true, offsetof(PhysicsScriptingClasses, raycast)},
    {Scripting::kEngineNamespace, "Physics", "RaycastAll", true,
     offsetof(PhysicsScriptingClasses, raycastAll)},
    {Scripting::kEngineNamespace, "RaycastHit", nullptr, false,
     offsetof(PhysicsScriptingClasses, raycastHit)},
    {Scripting::kEngineNamespace, "SphereCollider", nullptr, true,
     offsetof(PhysicsScriptingClasses, sphereCollider)},
};
// Eleven entries: nine for classes and two for methods of Physics.
PLIMO_RECORD_SLOT_COUNT(PhysicsScriptingClasses)

const ScriptingRecordSlot NavigationScriptingClasses::kSlots[] = {
    {kAI, "NavMesh", "Internal_CallOnNavMeshPreUpdate", true,
     offsetof(NavigationScriptingClasses, internalCallOnNavMeshPreUpdate)},
    {kAI, "NavMeshBuildSource", nullptr, false, offsetof(NavigationScriptingClasses, navMeshBuildSource)},
    {kAI, "NavMeshTriangulation", nullptr, false, offsetof(NavigationScriptingClasses, navMeshTriangulation)},
};
// Three entries, of which only the update callback is required; code using the two class slots has
// to allow for null.
PLIMO_RECORD_SLOT_COUNT(NavigationScriptingClasses)

const ScriptingRecordSlot AudioScriptingClasses::kSlots[] = {
    {kAudio, "AudioClipPlayable", nullptr, true, offsetof(AudioScriptingClasses, audioClipPlayable)},
    {kAudio, "AudioMixerPlayable", nullptr, true, offsetof(AudioScriptingClasses, audioMixerPlayable)},
    {kAudio, "AudioPlayableOutput", nullptr, true, offsetof(AudioScriptingClasses, audioPlayableOutput)},
    {Scripting::kEngineNamespace, "AudioClip", "InvokePCMReaderCallback_Internal", true,
     offsetof(AudioScriptingClasses, invokePCMReaderCallbackInternal)},
    {Scripting::kEngineNamespace, "AudioClip", "InvokePCMSetPositionCallback_Internal", true,
     offsetof(AudioScriptingClasses, invokePCMSetPositionCallbackInternal)},
    {Scripting::kEngineNamespace, "AudioSettings", "InvokeOnAudioConfigurationChanged", true,
     offsetof(AudioScriptingClasses, invokeOnAudioConfigurationChanged)},
    {Scripting::kEngineNamespace, "WebCamDevice", nullptr, false,
     offsetof(AudioScriptingClasses, webCamDevice)},
};
// Seven entries from two namespaces. The webcam class is the only optional one, so the playables
// and the three callbacks are expected to exist.
PLIMO_RECORD_SLOT_COUNT(AudioScriptingClasses)

const ScriptingRecordSlot TextScriptingClasses::kSlots[] = {
    {Scripting::kEngineNamespace, "CharacterInfo", nullptr, false,
     offsetof(TextScriptingClasses, characterInfo)},
    {Scripting::kEngineNamespace, "Font", "InvokeTextureRebuilt_Internal", true,
     offsetof(TextScriptingClasses, invokeTextureRebuiltInternal)},
    {Scripting::kEngineNamespace, "TextGenerator", nullptr, false,
     offsetof(TextScriptingClasses, textGenerator)},
    {Scripting::kEngineNamespace, "UICharInfo", nullptr, false, offsetof(TextScriptingClasses, uiCharInfo)},
    {Scripting::kEngineNamespace, "UILineInfo", nullptr, false, offsetof(TextScriptingClasses, uiLineInfo)},
    {Scripting::kEngineNamespace, "UIVertex", nullptr, false, offsetof(TextScriptingClasses, uiVertex)},
};
// Six entries. Only the font's texture callback is required; the five classes may be absent.
PLIMO_RECORD_SLOT_COUNT(TextScriptingClasses)

// The GUI module skips an entry point the managed GUI classes do not have yet, so only the style class,
// which script serialization relies on, is required.
const ScriptingRecordSlot IMGUIScriptingClasses::kSlots[] = {
    {Scripting::kEngineNamespace, "Event", "Internal_MakeMasterEventCurrent", false,
     offsetof(IMGUIScriptingClasses, internalMakeMasterEventCurrent)},
    {Scripting::kEngineNamespace, "GUI", "CallWindowDelegate", false,
     offsetof(IMGUIScriptingClasses, callWindowDelegate)},
    {Scripting::kEngineNamespace, "GUISkin", nullptr, false, offsetof(IMGUIScriptingClasses, guiSkin)},
    {Scripting::kEngineNamespace, "GUIStyle", nullptr, true, offsetof(IMGUIScriptingClasses, guiStyle)},
    {Scripting::kEngineNamespace, "GUITargetAttribute", "GetGUITargetAttrValue", false,
     offsetof(IMGUIScriptingClasses, getGUITargetAttrValue)},
    {Scripting::kEngineNamespace, "GUIUtility", "EndContainerGUIFromException", false,
     offsetof(IMGUIScriptingClasses, endContainerGUIFromException)},
    {Scripting::kEngineNamespace, "GUIUtility", "EndGUIFromException", false,
     offsetof(IMGUIScriptingClasses, endGUIFromException)},
    {Scripting::kEngineNamespace, "GUIUtility", "ProcessEvent", false,
     offsetof(IMGUIScriptingClasses, processEvent)},
    {Scripting::kEngineNamespace, "GUIUtility", "BeginGUI", false, offsetof(IMGUIScriptingClasses, beginGUI)},
    {Scripting::kEngineNamespace, "GUIUtility", "EndGUI", false, offsetof(IMGUIScriptingClasses, endGUI)},
    {Scripting::kEngineNamespace, "GUIUtility", "RemoveCapture", false,
     offsetof(IMGUIScriptingClasses, removeCapture)},
    {Scripting::kEngineNamespace, "GUIUtility", "TakeCapture", false,
     offsetof(IMGUIScriptingClasses, takeCapture)},
    {Scripting::kEngineNamespace, "SliderState", nullptr, false, offsetof(IMGUIScriptingClasses, sliderState)},
    {Scripting::kEngineNamespace, "StylePainter", nullptr, false,
     offsetof(IMGUIScriptingClasses, stylePainter)},
};
// Fourteen entries, thirteen of them optional. When a newly used GUI method becomes a must for the
// module, its flag has to change along with the code that calls it.
PLIMO_RECORD_SLOT_COUNT(IMGUIScriptingClasses)

#undef PLIMO_RECORD_SLOT_COUNT

PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    // The record type is the template argument, so each module gets a record of its own. The
    // result is a modifiable reference to it and not a copy, so a write through it is seen by the
    // other users of that record.
    return ScriptingClassRecord<PhysicsScriptingClasses>::Get();
}

NavigationScriptingClasses& GetNavigationScriptingClasses()
{
    // Both class slots of this record can be null, so test them before use.
    return ScriptingClassRecord<NavigationScriptingClasses>::Get();
}

AudioScriptingClasses& GetAudioScriptingClasses()
{
    // Test the webcam slot for null before use; it is the one this table does not insist on.
    return ScriptingClassRecord<AudioScriptingClasses>::Get();
}

TextScriptingClasses& GetTextScriptingClasses()
{
    // The character, line and vertex classes are optional here, so code that builds arrays of them
    // should test the slot first.
    return ScriptingClassRecord<TextScriptingClasses>::Get();
}

IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    // Apart from the style class, test each slot before use. A method slot converts to bool for
    // this, and a class slot compares with null.
    return ScriptingClassRecord<IMGUIScriptingClasses>::Get();
}
