#ifndef QUARNEX_RUN_LOCK_H
#define QUARNEX_RUN_LOCK_H

/// Holds the working directory's result files for this run until the process
/// ends: an exclusive advisory lock on the directory itself, so nothing is
/// created for it and "params.txt" stays untouched. A lock that another run
/// holds (or one that can't be taken) ends the process at once with a message
/// naming the directory (and the system's reason when it can't be taken) and
/// status 1.
void lockWorkingDirectory();

#endif
