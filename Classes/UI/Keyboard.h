#pragma once

// The on-screen keyboard's entry points the engine reaches. Main thread.

// Shows the open request's edit bar and the system keyboard, when the keyboard's delegate exists.
void ShowKeyboardIfExists();
// Hides them, when the delegate exists; every scene load starts with it.
void HideKeyboardIfExists();
