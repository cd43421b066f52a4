#pragma once

#include "controller/tallwick.h"

// How the window starts its controller: the setting "worker_threads" says how many files are
// checksummed at once (1 reads one file after the other; absent, 0 or not a number, one per
// core, and never more than the worker takes).
TWTallwick::StartOptions windowStartOptions();
