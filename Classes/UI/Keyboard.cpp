#include "Classes/UI/Keyboard.h"

void ShowKeyboardIfExists()
{
    // No keyboard delegate is made on this platform yet.
}

void HideKeyboardIfExists()
{
}
