/*
 * Defines the image record that the game's class descriptions name.
 */
#include "Game/Core/MarrowtideImage.h"

const brenic::ImageRecord kMarrowtideImage = {"Marrowtide.dll"};
