#pragma once

// Runs the window until it is closed; the arguments Qt does not take are files to open.
// Exported from the window module, which the program loads only when it shows a window.
extern "C" __attribute__((visibility("default"))) int tallwick_window_main(int argc, char** argv);
