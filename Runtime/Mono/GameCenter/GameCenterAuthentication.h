#pragma once

// Signing the local player in through the kit. The answer always reaches "AuthenticateCallbackWrapper"
// (int result, string error): at once when the kit is missing or the player is signed in already,
// otherwise queued once the kit's sign-in and the player's photo have finished.
void AuthenticateGameCenterPlayer();
// The kit's sign-in view is on screen.
bool IsGameCenterSignInViewShown();
