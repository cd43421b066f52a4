#pragma once

// Makes the C library's heaps grow in steps large enough for many threads that allocate at
// once. Called once, first thing in main.
void growHeapsInLargeSteps();
