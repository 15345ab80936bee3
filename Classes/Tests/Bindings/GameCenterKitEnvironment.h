#pragma once

#include "Platform/GameKit/Testing/RecordingGameKit.h"

// The recording kit of the binding tests, installed before anything looks the kit's classes up.
gamekit::RecordingKit& BindingTestGameKit();
