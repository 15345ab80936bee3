/*
 * Holds the raw device state and the list of named axes derived from it, plus the process-wide
 * cursor record. Devices report through the setters, ProcessInput merges the joysticks and updates
 * the axes, and GetAxis reads the results. EndFrame then drops what lasts for one frame, so it
 * must come after ProcessInput and after readers of key edges. Several axes may share a name, in
 * which case the one with the largest magnitude answers.
 */
#include "Runtime/PlayerLoop/Input/InputManager.h"

#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cmath>
#include <cstring>

PLIMO_REGISTER_CLASS(InputManager, 13, .initializer = &InitializeInputManagerClass,
                     .cleanup = &CleanupInputManagerClass);

namespace
{
// One row of a built-in axis table. Keys are given by name and resolved when the row is appended;
// type holds an InputAxisType value.
struct DefaultAxis
{
    const char* name;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    int32_t type;
    int32_t axis;
};

// Names repeat on purpose of lookup: "Horizontal" has a key row and a joystick row, and GetAxis
// returns whichever is deflected further. The rows with gravity and sensitivity 1000 act as
// switches, since a 0.02 s frame steps by 20 and is clamped to 1. "Mouse ScrollWheel" uses axis 2,
// which InputAxis::Update maps to delta component 3.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0, 0},
    {"Vertical", "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0, 0},
    {"Fire1", "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire2", "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire3", "left shift", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Jump", "space", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Mouse X", "", "", "", "", 0, 0, 0.1f, false, false, 1, 0},
    {"Mouse Y", "", "", "", "", 0, 0, 0.1f, false, false, 1, 1},
    {"Mouse ScrollWheel", "", "", "", "", 0, 0, 0.1f, false, false, 1, 2},
    {"Horizontal", "", "", "", "", 0, 0.19f, 1, false, false, 2, 0},
    {"Vertical", "", "", "", "", 0, 0.19f, 1, false, true, 2, 1},
    {"Fire1", "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire2", "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Fire3", "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Jump", "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0, 0},
};

// The two "Submit" rows together let four keys trigger one name.
const DefaultAxis kNavigationAxes[] = {
    {"Submit", "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Submit", "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0, 0},
    {"Cancel", "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0, 0},
};

void AppendAxes(InputManager::AxisList& axes, const DefaultAxis* defaults, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const DefaultAxis& d = defaults[i];
        // joyNum keeps its constructor value of 0, so the joystick rows read the merged row and
        // respond to whichever joystick is deflected most.
        InputAxis axis(d.name);
        axis.positiveButton = KeyNameToCode(d.positive);
        axis.negativeButton = KeyNameToCode(d.negative);
        axis.altPositiveButton = KeyNameToCode(d.altPositive);
        axis.altNegativeButton = KeyNameToCode(d.altNegative);
        axis.gravity = d.gravity;
        axis.dead = d.dead;
        axis.sensitivity = d.sensitivity;
        axis.snap = d.snap;
        axis.invert = d.invert;
        axis.type = d.type;
        axis.axis = d.axis;
        axes.push_back(axis);
    }
}
} // namespace

InputManager* GetInputManager()
{
    return static_cast<InputManager*>(GetGameManagerFromContext(kInputManager));
}

InputManager::InputManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Axes(label), m_InputResetRequested(false),
      m_QuitPlayerRequested(false), m_QuitApplicationRequested(false), m_TouchesDriveMouse(true)
{
    MakeDefaultAxes();
    std::memset(m_KeysHeld, 0, sizeof(m_KeysHeld));
    std::memset(m_KeysPressedThisFrame, 0, sizeof(m_KeysPressedThisFrame));
    std::memset(m_KeysReleasedThisFrame, 0, sizeof(m_KeysReleasedThisFrame));
    std::memset(m_MouseDelta, 0, sizeof(m_MouseDelta));
    std::memset(m_MousePosition, 0, sizeof(m_MousePosition));
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
    std::memset(m_AnyJoystickAxes, 0, sizeof(m_AnyJoystickAxes));
}

InputManager::~InputManager() = default;

void InputManager::CheckConsistency()
{
    ResetInputState();
}

void InputManager::ResetDefaults()
{
    // MakeDefaultAxes only appends, so without the clear the defaults would be added a second
    // time.
    m_Axes.clear();
    MakeDefaultAxes();
}

void InputManager::MakeDefaultAxes()
{
    AppendAxes(m_Axes, kDefaultAxes, sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]));
    AddNavigationAxes();
}

void InputManager::AddNavigationAxes()
{
    // There is no check for existing names; each call adds another set of rows.
    AppendAxes(m_Axes, kNavigationAxes, sizeof(kNavigationAxes) / sizeof(kNavigationAxes[0]));
}

void InputManager::SetKeyState(int32_t code, bool pressed)
{
    // The code indexes the key bit arrays, so an invalid one is dropped before any bit is touched.
    if (!IsValidKeyCode(code))
        return;
    if (pressed)
    {
        // The edge is recorded only when the held bit changes, so the test must come before the
        // bit is set. Repeated press reports for a held key make no new edge. A press and release
        // within one frame leaves both edge bits set and the key not held.
        if (!TestBit(m_KeysHeld, code))
            SetBit(m_KeysPressedThisFrame, code);
        SetBit(m_KeysHeld, code);
    }
    else
    {
        if (TestBit(m_KeysHeld, code))
            SetBit(m_KeysReleasedThisFrame, code);
        ClearBit(m_KeysHeld, code);
    }
}

void InputManager::SetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickAxes[joystick][axis] = value;
    // MergeJoysticks overwrites row 0, so a direct write to it is also kept here, where the next
    // merge starts from.
    if (joystick == 0)
        m_AnyJoystickAxes[axis] = value;
}

float InputManager::GetJoystickAxis(int32_t joystick, int32_t axis) const
{
    // InputAxis passes its joystick and axis numbers unchecked; out-of-range ones read as a
    // centred stick.
    if (joystick < 0 || joystick >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[joystick][axis];
}

void InputManager::SetMouseDelta(int component, float delta)
{
    if (component >= 0 && component < kMouseDeltaComponents)
        m_MouseDelta[component] = delta;
}

void InputManager::AddMouseDelta(int component, float delta)
{
    if (component >= 0 && component < kMouseDeltaComponents)
        m_MouseDelta[component] += delta;
}

void InputManager::MergeJoysticks()
{
    // Row 0 starts from what was written to it directly, then takes each axis's value of greatest
    // magnitude; on equal magnitudes the earlier source wins.
    float* merged = m_JoystickAxes[0];
    // Restarting from the direct values, not from the last merge, lets an axis fall back once a
    // stick is released. With 0.2 written directly, -0.7 in row 1 and 0.7 in row 2, the result is
    // -0.7.
    std::memcpy(merged, m_AnyJoystickAxes, sizeof(m_AnyJoystickAxes));
    for (int row = 1; row < kJoystickRowCount; ++row)
    {
        const float* values = m_JoystickAxes[row];
        for (int i = 0; i < kJoystickAxisCount; ++i)
            if (std::fabs(values[i]) > std::fabs(merged[i]))
                merged[i] = values[i];
    }
}

void InputManager::ProcessInput()
{
    const TimeManager* time = FindTimeManager();
    // Without a time manager the step is 0: key axes neither ramp nor fall, though snap still
    // applies, and mouse and joystick axes update as usual.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // The merge comes first because axes with joyNum 0 read row 0; the other way round they would
    // see the previous merge.
    MergeJoysticks();
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::EndFrame()
{
    // Held keys, joystick values and the mouse position carry over to the next frame. Clearing the
    // delta before ProcessInput would make mouse axes read 0.
    std::memset(m_KeysPressedThisFrame, 0, sizeof(m_KeysPressedThisFrame));
    std::memset(m_KeysReleasedThisFrame, 0, sizeof(m_KeysReleasedThisFrame));
    std::memset(m_MouseDelta, 0, sizeof(m_MouseDelta));
}

void InputManager::ResetInputState()
{
    // Axis definitions and the mouse position survive. A key that is physically down reads as up
    // until its next press report, which then counts as a new press.
    for (InputAxis& axis : m_Axes)
        axis.value = 0.0f;
    std::memset(m_KeysHeld, 0, sizeof(m_KeysHeld));
    std::memset(m_KeysPressedThisFrame, 0, sizeof(m_KeysPressedThisFrame));
    std::memset(m_KeysReleasedThisFrame, 0, sizeof(m_KeysReleasedThisFrame));
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
    std::memset(m_AnyJoystickAxes, 0, sizeof(m_AnyJoystickAxes));
    std::memset(m_MouseDelta, 0, sizeof(m_MouseDelta));
}

float InputManager::GetAxis(const core::string& name) const
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        // The hash rejects most mismatches cheaply, and the full comparison settles collisions.
        // Values of 0.4 and -0.9 under one name give -0.9; on equal magnitudes the earlier axis
        // wins, and an unknown name gives 0.
        if (axis.GetNameHash() == hash && axis.GetName() == name && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    }
    return result;
}

float InputManager::GetAxis(const char* name) const
{
    if (name == nullptr)
        return 0.0f;
    const size_t length = std::strlen(name);
    const uint32_t hash = HashAxisName(name, length);
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        // Gives the same result as the string overload without building a core::string. The
        // lengths are compared first, so memcmp stays within both buffers.
        if (axis.GetNameHash() == hash && axis.GetName().size() == length &&
            std::memcmp(axis.GetName().c_str(), name, length) == 0 &&
            std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    }
    return result;
}

void InputManager::VirtualRedirectTransfer(BlockWriteTransfer& transfer)
{
    transfer.Transfer(*this, "Base");
}

void InputManager::VirtualRedirectTransfer(ReferenceRemapTransfer& transfer)
{
    // No references; the visit recomputes the name hashes.
    transfer.Transfer(*this, "Base");
}

void InputManager::VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer)
{
    transfer.Transfer(*this, "Base");
}

void InputManager::VirtualRedirectTransfer(TypeTreeReadTransfer& transfer)
{
    transfer.Transfer(*this, "Base");
}

namespace
{
// Null until the first SetCursor call, which readers can take as no cursor having been set.
CursorRecord* s_CursorRecord = nullptr;
} // namespace

void Cursor::SetCursor(Object* texture, float hotspotX, float hotspotY)
{
    // Created on first use and kept for the life of the process.
    static CursorRecord record = {};
    s_CursorRecord = &record;
    // A null texture still publishes the record but leaves its contents alone: on a first call
    // that is a zeroed record with changed false, later it is the previous cursor.
    if (texture == nullptr)
        return;
    record.requested.kind = 0;
    // Only the instance ID is stored, so the record does not keep the texture alive.
    record.requested.textureInstanceID = texture->GetInstanceID();
    record.requested.hotspot[0] = hotspotX;
    record.requested.hotspot[1] = hotspotY;
    record.current = record.requested;
    record.changed = true;
}

const CursorRecord* Cursor::GetCursorRecord()
{
    return s_CursorRecord;
}
