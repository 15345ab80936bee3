#pragma once

// Player start-up runs once per process. A case that starts the player and is not alone in its
// process runs again in a fresh copy of the test program, selected by name; this copy records that
// run's result and answers true, and the caller leaves its body. Alone in its process (as CTest runs
// each case), it answers false and the case runs here.
bool RunCaseInOwnProcess();
