#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/PlayerLoop/Input/KeyNames.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class InputManager;

enum InputAxisType : int32_t
{
    kAxisKeyOrButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2,
};

// The 32-bit FNV-1a hash of the bytes, the key of the axis lookup.
uint32_t HashAxisName(const char* text, size_t length);

// A named virtual control: keys ramp it towards -1 or +1 and gravity brings it back; pointer and
// joystick axes scale the device reading.
struct InputAxis
{
    DECLARE_SERIALIZE_TYPE("InputAxis")

    InputAxis();
    explicit InputAxis(const char* name);

    void SetName(const char* name);
    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }

    // One frame's evaluation against the manager's device state.
    void Update(const InputManager& input, float deltaTime);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_Name;
    uint32_t m_NameHash;
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton;
    int32_t negativeButton;
    int32_t altPositiveButton;
    int32_t altNegativeButton;
    int32_t joyNum;
    int32_t type;
    float value;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;

private:
    void RehashName() { m_NameHash = HashAxisName(m_Name.c_str(), m_Name.size()); }
};

namespace input_detail
{
// Buttons are stored by key name; a button changes only when its name was read.
template <class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int32_t& code, const char* name)
{
    core::string keyName(kMemTempAlloc);
    if (!transfer.IsReading())
        keyName = GetKeyName(code);
    transfer.Transfer(keyName, name);
    if (transfer.IsReading() && transfer.DidReadLastField())
        code = KeyNameToCode(keyName);
}
} // namespace input_detail

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(m_Name);
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);
    if (!transfer.IsRemapPPtrTransfer())
    {
        input_detail::TransferKeyName(transfer, negativeButton, "negativeButton");
        input_detail::TransferKeyName(transfer, positiveButton, "positiveButton");
        input_detail::TransferKeyName(transfer, altNegativeButton, "altNegativeButton");
        input_detail::TransferKeyName(transfer, altPositiveButton, "altPositiveButton");
    }
    TRANSFER(gravity);
    TRANSFER(dead);
    TRANSFER(sensitivity);
    TRANSFER(snap);
    TRANSFER(invert);
    transfer.Align();
    TRANSFER(type);
    TRANSFER(axis);
    TRANSFER(joyNum);
    RehashName();
}
