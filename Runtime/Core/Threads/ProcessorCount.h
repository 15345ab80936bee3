#pragma once

// The number of processors the system has, asked once and cached; the job queue is sized from it.
int GetProcessorCount();
