/*
 * Defines an empty Present; including Controller.h leads back to Display.h.
 */
#include "Classes/Displays/Display.h"

#include "Classes/Controller/Controller.h"

void Display::Present()
{
}
