#pragma once

// The built-in value types, then every engine class in the engine's fixed registration order. Called
// once at engine start without graphics, before the classes are numbered.
void RegisterEngineClasses();

// Hands the engine's class list to the player's start-up, which runs it before numbering the classes.
void InstallEngineClassList();
