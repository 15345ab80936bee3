#pragma once

class GfxDevice;
struct AsyncUploadRequest;

// The job that builds a streamed request's scaled and padded images from the loaded data in staging
// memory; userData is the request.
void AsyncUploadProcessJob(void* userData);

// Uploads a request's staged data by its texture dimension and applies its sampler settings; false
// for a dimension the queue does not upload. A device without volume or array textures skips those
// silently (true).
bool UploadStagedRequest(GfxDevice& device, AsyncUploadRequest& request);
