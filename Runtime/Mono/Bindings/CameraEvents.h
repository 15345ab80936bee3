#pragma once

class Camera;

// Raise the managed Camera.onPreCull, onPreRender and onPostRender events with the camera's managed
// object, when scripts run.
void SendCameraPreCull(Camera& camera);
void SendCameraPreRender(Camera& camera);
void SendCameraPostRender(Camera& camera);
