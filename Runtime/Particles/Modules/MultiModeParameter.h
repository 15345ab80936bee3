#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

enum MultiModeParameterMode : int32_t
{
    kMultiModeRandom = 0,
    kMultiModeLoop = 1,
    kMultiModePingPong = 2,
    kMultiModeBurstSpread = 3,
};

// A shape range (radius in units, arc in degrees) with how particles are spread over it: at random, in
// a loop or back and forth at speed per second, or evenly over one burst; a spread above 0 snaps the
// place along the range down to multiples of spread x value.
struct MultiModeParameter
{
    DECLARE_SERIALIZE_TYPE("MultiModeParameter")

    void Reset(float v)
    {
        value = v;
        mode = kMultiModeRandom;
        spread = 0.0f;
        speed.Init(kMinMaxCurveConstant, 1.0f);
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(mode);
        TRANSFER(spread);
        TRANSFER(speed);
    }

    float value = 0.0f;
    int32_t mode = kMultiModeRandom;
    float spread = 0.0f;
    MinMaxCurve speed;
};
