/*
 * Defines a class holding a Display pointer, null by default.
 */
#pragma once

#include "Classes/Displays/Display.h"

class View
{
    Display* m_Display = nullptr;
};
