#ifndef QUARNEX_ENTRY_H
#define QUARNEX_ENTRY_H

/// 1 while the API is started, 0 before its start and after its end; main
/// hands it to umkInitialize.
extern int active;

/// Nesting-counted start of the API: the outermost call raises `active` and
/// starts it.
void umkInitialize(int& active);
/// Nesting-counted end: the outermost call lowers `active` and ends the API.
void umkFinalize(int& active);
/// Ends the API if it is still started; registered with atexit and also
/// called at the end of main, so the API is ended exactly once.
void KVLFinalize();

#endif
