#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/PlayerLoop/Input/InputAxis.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

enum : int32_t
{
    kJoystickRowCount = 12,
    kJoystickAxisCount = 28,
    kMouseDeltaComponents = 4,
};

// The configured axes and the live input state: keys and buttons held, pressed and released this
// frame, the pointer, the joystick axes and the quit requests. The platform layer writes the state
// between frames; the player loop processes it early in the frame and resets it after rendering.
// Main thread only.
class InputManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
public:
    DECLARE_SERIALIZE_TYPE("InputManager")
    typedef dynamic_array<InputAxis> AxisList;

    InputManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~InputManager() override;

    void CheckConsistency() override;
    void ResetDefaults() override;
    void VirtualRedirectTransfer(BlockWriteTransfer& transfer) override;
    void VirtualRedirectTransfer(ReferenceRemapTransfer& transfer) override;
    void VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualRedirectTransfer(TypeTreeReadTransfer& transfer) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Per frame: merge the joysticks, then evaluate every axis with the frame's delta time.
    void ProcessInput();
    void ProcessInput(float deltaTime);
    void EndFrame();
    void ResetInputState();
    bool IsInputResetRequested() const { return m_InputResetRequested; }
    void SetInputResetRequested(bool requested) { m_InputResetRequested = requested; }

    // Writers of the platform layer.
    void SetKeyState(int32_t code, bool pressed);
    void SetJoystickAxis(int32_t joystick, int32_t axis, float value);
    void SetMousePosition(float x, float y)
    {
        m_MousePosition[0] = x;
        m_MousePosition[1] = y;
    }
    void SetMouseDelta(int component, float delta);
    void AddMouseDelta(int component, float delta);

    // Held: down now or went down this frame, so a tap between two frames still counts.
    bool GetKey(int32_t code) const
    {
        return IsValidKeyCode(code) && (TestBit(m_KeysHeld, code) || TestBit(m_KeysPressedThisFrame, code));
    }
    bool GetKeyDown(int32_t code) const
    {
        return IsValidKeyCode(code) && TestBit(m_KeysPressedThisFrame, code);
    }
    bool GetKeyUp(int32_t code) const
    {
        return IsValidKeyCode(code) && TestBit(m_KeysReleasedThisFrame, code);
    }
    // Mouse buttons 0..6; callers check the button with IsValidMouseButton first.
    static bool IsValidMouseButton(int button) { return button >= 0 && button < kMouseButtonCount; }
    bool GetMouseButton(int button) const { return GetKey(kFirstMouseButtonCode + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kFirstMouseButtonCode + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kFirstMouseButtonCode + button); }

    float GetJoystickAxis(int32_t joystick, int32_t axis) const;
    float GetMouseDelta(int component) const
    {
        return component >= 0 && component < kMouseDeltaComponents ? m_MouseDelta[component] : 0.0f;
    }
    float GetMousePositionX() const { return m_MousePosition[0]; }
    float GetMousePositionY() const { return m_MousePosition[1]; }

    // The value of greatest magnitude among the axes of that name; 0 when none has it.
    float GetAxis(const core::string& name) const;
    float GetAxis(const char* name) const;
    AxisList& GetAxes() { return m_Axes; }
    const AxisList& GetAxes() const { return m_Axes; }
    void MakeDefaultAxes();
    void AddNavigationAxes();

    // A script's quit sets both; the platform frame step acts on them after the frame.
    void RequestQuit() { m_QuitPlayerRequested = m_QuitApplicationRequested = true; }
    bool IsQuitPlayerRequested() const { return m_QuitPlayerRequested; }
    bool IsQuitApplicationRequested() const { return m_QuitApplicationRequested; }
    bool GetTouchesDriveMouse() const { return m_TouchesDriveMouse; }

private:
    static constexpr int kKeyWords = (kKeyCodeCount + 31) / 32;
    typedef uint32_t KeyBits[kKeyWords];

    static bool IsValidKeyCode(int32_t code) { return code >= 0 && code < kKeyCodeCount; }
    static bool TestBit(const KeyBits& bits, int32_t code) { return (bits[code >> 5] >> (code & 31)) & 1u; }
    static void SetBit(KeyBits& bits, int32_t code) { bits[code >> 5] |= 1u << (code & 31); }
    static void ClearBit(KeyBits& bits, int32_t code) { bits[code >> 5] &= ~(1u << (code & 31)); }
    void MergeJoysticks();

    AxisList m_Axes;
    KeyBits m_KeysHeld;
    KeyBits m_KeysPressedThisFrame;
    KeyBits m_KeysReleasedThisFrame;
    float m_MouseDelta[kMouseDeltaComponents];
    float m_MousePosition[2];
    // Row 0 merges the joysticks; rows 1..11 are joysticks 1..11.
    float m_JoystickAxes[kJoystickRowCount][kJoystickAxisCount];
    // Values written straight to row 0 ("any joystick"), kept across the merge that rewrites it.
    float m_AnyJoystickAxes[kJoystickAxisCount];
    bool m_InputResetRequested;
    bool m_QuitPlayerRequested;
    bool m_QuitApplicationRequested;
    bool m_TouchesDriveMouse;
};

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_Axes);
    transfer.Align();
    if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(1))
        AddNavigationAxes();
}

InputManager* GetInputManager();

// The requested cursor; kept for the platform layer, which nothing here reads.
struct CursorRecord
{
    struct Cursor
    {
        uint32_t kind;
        int32_t textureInstanceID;
        float hotspot[2];
    };
    Cursor requested;
    Cursor current;
    bool changed;
};

namespace Cursor
{
// With a texture: request it with the hotspot; with null: only make sure the record exists.
void SetCursor(Object* texture, float hotspotX, float hotspotY);
// Null until the first SetCursor.
const CursorRecord* GetCursorRecord();
} // namespace Cursor
