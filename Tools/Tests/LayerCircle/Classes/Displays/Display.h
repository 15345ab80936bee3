/*
 * Declares a class with one method and pulls in Plugin.h.
 */
#pragma once

#include "Classes/Plugins/Plugin.h"

class Display
{
public:
    void Present();
};
