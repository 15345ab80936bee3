/*
 * Defines the image record that the scripts' PLIMO_DESCRIBE blocks name.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"

const brenic::ImageRecord kPlimoPlayerTestsImage = {"PlimoPlayerTests.dll"};
