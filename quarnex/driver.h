#ifndef QUARNEX_DRIVER_H
#define QUARNEX_DRIVER_H

#include "odb.h"

/// The whole run: command line, configuration, upgrade, open, walk, result
/// files. Returns 0 after a complete run; user errors end the process inside.
int KVLmain(int argc, char** argv);
/// Whether the operating system knows the path (a directory counts).
bool fileExists(const odb_String& path);
/// Appends `suffix` to `name` when the string search for it gives the length.
void rightTrim(odb_String& name, const char* suffix);
/// The usage text, on standard output.
void printExecutionSummary();

#endif
