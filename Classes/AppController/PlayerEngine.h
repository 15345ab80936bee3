#pragma once

class AppControllerEngine;

// The engine's entry points, as the player's application controller asks them.
AppControllerEngine& PlayerEngine();
