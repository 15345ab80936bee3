#pragma once

// The former names script fields declare (FormerlySerializedAs) join the renames of their declaring
// class, so that data stored under an old name reads into the field. Run once the script assemblies are
// loaded, on the main thread, before any script data is read.
void RegisterFormerFieldNames();
