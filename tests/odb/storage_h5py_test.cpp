/*
 * Checks the reader against files written by an outside Python script that uses h5py rather than
 * by this library's own writer. writeWithH5py runs that script, with paths fixed at build time, in
 * a scratch directory. One test expects the clean file to hold exactly the fixture database; the
 * other has the script break one rule at a time and expects the exact refusal.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e.h"
#include "odb_Exception.h"
#include "storage.h"
#include "storage_fixtures.h"

namespace {

/// The database that the h5py script writes into `dir`, breaking the rule
/// `breach` names when it is not empty.
std::string writeWithH5py(const ScratchDir& dir, const std::string& breach = "") {
    const std::string path = dir.file("h5py.odb");
    // The interpreter, the script and the output path are each quoted so that spaces survive the
    // shell; breach is added unquoted, and an empty one leaves only a trailing space that adds no
    // argument.
    const std::string command = std::string("\"") + H5PY_PYTHON + "\" \"" + H5PY_WRITER_CHECK +
                                "\" \"" + path + "\" " + breach;
    // A failing script is recorded but the path is still returned, so the caller's open then
    // reports on whatever file is there.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

TEST(StorageH5py, DatabaseWrittenFromTheFormatPageReadsBack) {
    ScratchDir dir;
    // everyMember() is the reference the script's output must match, array for array.
    expectSameContents(*odb_detail::openStorage(writeWithH5py(dir)), everyMember());
}

TEST(StorageH5py, BreachesOfTheFormatPageAreRefused) {
    const struct {
        const char* breach;
        std::string message;  // after "<file>: "
    } cases[] = {
        {"assembly-set",
         "/assembly/elementSets/0/instances[1]: set \"ALL\" names instance \"PLATE-3\"; the "
         "assembly's sets name its instances"},
        {"instance-set",
         "/assembly/instances/0/elementSets/0/instances[0]: set \"OWN\" names instance "
         "\"PLATE-2\"; a set of instance \"PLATE-1\" names \"\" or \"PLATE-1\""},
        {"part-set",
         "/parts/0/nodeSets/0/instances[0]: set \"P-N\" names instance \"PLATE-1\"; a part's "
         "sets name \"\" (every instance of the part)"},
        {"step-line-separator",
         "/steps/0@name: holds a line separator (U+2028) at position 6; names and descriptions "
         "must stay on one line"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string path = writeWithH5py(dir, c.breach);
        try {
            odb_detail::openStorage(path);
            ADD_FAILURE() << c.breach << ": opened";
        } catch (const odb_Exception& error) {
            // The reader puts the file path and ": " before every message, so the table keeps only
            // the part after it.
            EXPECT_EQ(error.message().CStr(), path + ": " + c.message) << c.breach;
        }
    }
}

}  // namespace
