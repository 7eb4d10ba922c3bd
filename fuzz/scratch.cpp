/*
 * Creates one private directory per process on first request, under TMPDIR when it is set and
 * non-empty and under /tmp otherwise, and registers its removal at normal exit. writeScratchFile
 * puts each input file in that directory and replaces any earlier file of the same name.
 */
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory(), ignored);
}

std::string makeScratch() {
    const char* root = std::getenv("TMPDIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/quarnex-fuzz-XXXXXX";
    // mkdtemp fills in the six X's in place, which is why it is given pattern.data(). A failure
    // aborts, because no target can run without the directory.
    if (!mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        std::abort();
    }
    return pattern;
}

}  // namespace

const std::string& scratchDirectory() {
    // Never destroyed: removeScratch runs at exit and still needs the name.
    static const std::string* const path = [] {
        const std::string* made = new std::string(makeScratch());
        std::atexit(removeScratch);
        return made;
    }();
    return *path;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratchDirectory() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // The stream is checked after close, so a failed open, a failed write and a failed flush all
    // end in the abort.
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}
