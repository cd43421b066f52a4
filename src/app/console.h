#pragma once

#include <string>
#include <string_view>

// The program's two streams: what it writes on stdout, checked to the end, and its messages
// on stderr, escaped so that a name can neither break a line nor act on the terminal.

// Writes `text` on stdout; a failure is remembered for finishStandardOutput.
void writeStandardOutput(std::string_view text);

// Flushes stdout. False, with a message on stderr, when anything written there was lost
// (a full disk, a closed stream).
bool finishStandardOutput();

// Writes "tallwick: MESSAGE" and a line feed on stderr, the message escaped for output.
void printError(std::string_view message);
