#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class GameObject;

// One source of wind for trees; its owner's transform gives the position and the blowing direction.
// A wind-source component adds its record while enabled and removes it when disabled.
struct WindSource
{
    enum Mode : int32_t
    {
        kDirectional = 0,
        kSpherical = 1,
    };

    GameObject* owner = nullptr;
    int32_t mode = kDirectional;
    float radius = 20.0f;
    float mainStrength = 1.0f;
    float turbulence = 1.0f;
    float pulseMagnitude = 0.5f;
    float pulseFrequency = 0.01f;

    WindSource* previous = nullptr;
    WindSource* next = nullptr;
};

// The live sources in the order they were added; a record is in the list at most once.
void AddWindSource(WindSource& source);
void RemoveWindSource(WindSource& source);
WindSource* GetFirstWindSource();

// The owner's world position and unit forward axis (zero without a transform).
Vector3f GetWindSourcePosition(const WindSource& source);
Vector3f GetWindSourceForward(const WindSource& source);
