#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e.h"
#include "storage.h"
#include "storage_fixtures.h"

namespace {

TEST(StorageH5py, DatabaseWrittenFromTheFormatPageReadsBack) {
    ScratchDir dir;
    const std::string path = dir.file("h5py.odb");
    const std::string command = std::string("\"") + H5PY_PYTHON + "\" \"" + H5PY_WRITER_CHECK +
                                "\" \"" + path + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    expectSameContents(*odb_detail::openStorage(path), everyMember());
}

}  // namespace
