#pragma once

class IAnimationBinding;

// The binding a lighting class handed the animation module for the kind, or null.
IAnimationBinding* RegisteredAnimationBinding(int bindingKind);
