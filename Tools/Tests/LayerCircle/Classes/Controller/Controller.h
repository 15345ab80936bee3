/*
 * Holds a View by value, so it needs View's full definition.
 */
#pragma once

#include "Classes/Views/View.h"

class Controller
{
    View m_View;
};
