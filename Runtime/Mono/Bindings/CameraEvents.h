#pragma once

class Camera;

// Raises the managed Camera.onPreCull event with the camera's managed object, when scripts run.
void SendCameraPreCull(Camera& camera);
