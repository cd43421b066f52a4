#pragma once

// Loads the window module beside the program (or where it is installed) and runs the window.
// Batch runs never load it, so they stay free of the GUI libraries' memory and start-up time.
int runWindowModule(int argc, char** argv);
