#include "program_walk.h"

#include <ostream>
#include <streambuf>

#include "step_walk.h"

namespace {

/// Swallows the result lines; the walk still formats every one of them.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

void walkWithProgram(odb_Odb& odb) {
    NullBuffer discard;
    std::ostream results(&discard);
    odbE_printFullOdb(odb, results);
}
