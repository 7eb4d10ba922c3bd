#ifndef FUZZ_SCRATCH_H
#define FUZZ_SCRATCH_H

// The fuzz targets' working files: one directory per fuzzing process, so
// parallel jobs don't trample each other.

#include <cstddef>
#include <cstdint>
#include <string>

/// The process's scratch directory, made on first use under $TMPDIR (or /tmp)
/// and removed with everything in it when the process exits normally.
const std::string& scratchDirectory();

/// Writes `size` bytes at `data` to `name` in the scratch directory, replacing
/// it, and gives the file's path. Aborts when the file can't be written: a
/// target that can't set up its input would report nothing.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

#endif
