#pragma once

// The built-in value types, then every engine class in the engine's fixed registration order. Called
// once at engine start without graphics, before the classes are numbered.
void RegisterEngineClasses();
