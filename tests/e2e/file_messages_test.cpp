// The program's reports of files in the working directory that it could not
// lock, create, write or remove: each names what, the absolute directory and
// the system's reason, so that a full disk reads differently from a missing
// permission.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"

namespace {

// A directory that can be entered but not listed can't be opened, so it can't
// be locked: the run stops before it touches anything in it.
TEST(FileMessagesTest, DirectoryThatCantBeLockedIsNamedWithTheReason) {
    ScratchDir dir;
    odbw::Database db;
    db.name = "model";
    dir.writeDatabase("model.odb", db);
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
    dir.write("paramsdone.txt", "Done\n");
    const std::vector<std::string> before = dir.entries();
    PermissionBound bound(dir);
    ASSERT_EQ(chmod(dir.path().c_str(), 0311), 0);
    std::string why;
    const bool bindsHere = bound.stop("ls .", why);
    RunResult run;
    if (bindsHere) run = bound.run({"-odb", "model.odb", "-config", "config.txt"});
    chmod(dir.path().c_str(), 0755);
    if (!bindsHere) GTEST_SKIP() << why;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "**ERROR** working directory " +
                           std::filesystem::canonical(dir.path()).string() +
                           " could not be locked: " + std::strerror(EACCES) + "\n");
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
}

}  // namespace
