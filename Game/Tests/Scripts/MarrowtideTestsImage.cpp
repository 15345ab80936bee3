/*
 * Defines the image record that the test scripts' descriptions name.
 */
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"

const brenic::ImageRecord kMarrowtideTestsImage = {"MarrowtideTests.dll"};
