/*
 * Tests of upgradeStorage, which writes a copy of a format-version-1 database in the current
 * version and leaves the source's bytes unchanged. Sources are made by writeOdb with
 * kOlderVersion. hasMember looks in the HDF5 file directly for the member that only one layout
 * has. openStorage must refuse an older file and name upgradeOdb in its message. A target that is
 * the source under any name is refused. A current file is copied as it is. A failed upgrade leaves
 * an existing target unchanged and leaves no ".partial" file.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "hdf5_handles.h"
#include "hdf5_tamper.h"
#include "odb_Exception.h"
#include "storage.h"
#include "storage_fixtures.h"

namespace {

using odb_detail::openStorage;
using odb_detail::storageVersion;
using odb_detail::upgradeStorage;

// "samples/2" exists only in the version-1 layout, "offsets" only in version 2.
const char* kSamplesOfVersion1 = "/steps/0/historyRegions/0/historyOutputs/0/samples/2";
const char* kOffsetsOfVersion2 = "/steps/0/historyRegions/0/historyOutputs/0/offsets";

bool hasMember(const std::string& path, const char* member) {
    odb_detail::quietHdf5();
    const odb_detail::FileHandle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
    // H5Lexists is negative on an error, such as a missing intermediate group, so "> 0" counts
    // that case as absence.
    return H5Lexists(file.get(), member, H5P_DEFAULT) > 0;
}

TEST(StorageUpgrade, OlderVersionOpensOnlyAfterTheUpgrade) {
    ScratchDir dir;
    const std::string old = dir.file("old.odb");
    const std::string upgraded = dir.file("upgradedOdb.odb");
    odbw::writeOdb(old, everyMember(), odbw::kOlderVersion);
    EXPECT_EQ(storageVersion(old), odbw::kOlderVersion);
    EXPECT_TRUE(hasMember(old, kSamplesOfVersion1));
    EXPECT_EQ(messageOf([&] { openStorage(old); }),
              old +
                  ": the database is of format version 1, older than version 2 that this "
                  "program reads; upgrade it first (upgradeOdb)");
    const std::string before = fileBytes(old);

    upgradeStorage(old, upgraded);

    // The upgrade reads the source only; its bytes are unchanged.
    EXPECT_EQ(fileBytes(old), before);
    EXPECT_EQ(storageVersion(upgraded), odbw::kCurrentVersion);
    EXPECT_TRUE(hasMember(upgraded, kOffsetsOfVersion2));
    // The whole "samples" group is gone, not just its members.
    EXPECT_FALSE(hasMember(upgraded, "/steps/0/historyRegions/0/historyOutputs/0/samples"));
    expectSameContents(*openStorage(upgraded), everyMember());
    EXPECT_FALSE(dir.exists("upgradedOdb.odb.partial"));
}

// The copy would replace its own source: refused whatever name or link leads
// to the source, before anything is written.
TEST(StorageUpgrade, TargetThatIsTheSourceIsRefused) {
    ScratchDir dir;
    const std::string old = dir.file("old.odb");
    odbw::writeOdb(old, everyMember(), odbw::kOlderVersion);
    // The hard link shares the source's file, and the relative symlink resolves to "old.odb" in
    // the same directory. The refusal therefore cannot rest on comparing path strings.
    std::filesystem::create_hard_link(old, dir.file("hard.odb"));
    std::filesystem::create_symlink("old.odb", dir.file("soft.odb"));
    const std::string before = fileBytes(old);
    for (const std::string& target : {old, dir.file("hard.odb"), dir.file("soft.odb")}) {
        EXPECT_EQ(messageOf([&] { upgradeStorage(old, target); }),
                  target + ": is the database being upgraded (" + old + "); not written over");
    }
    EXPECT_EQ(fileBytes(old), before);
    // No copy and no partial file was created for any of the three targets.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"hard.odb", "old.odb", "soft.odb"}));
}

TEST(StorageUpgrade, CurrentVersionIsCopiedAsItIs) {
    ScratchDir dir;
    odbw::writeOdb(dir.file("new.odb"), everyMember());
    upgradeStorage(dir.file("new.odb"), dir.file("copy.odb"));
    expectSameContents(*openStorage(dir.file("copy.odb")), everyMember());
}

TEST(StorageUpgrade, FailedUpgradeLeavesTheTargetAsItWas) {
    ScratchDir dir;
    const std::string old = dir.file("old.odb");
    const std::string target = dir.file("upgradedOdb.odb");
    odbw::writeOdb(old, everyMember(), odbw::kOlderVersion);
    // Replaces the version-1 samples with a 32-bit integer dataset, which the upgrade must reject.
    Hdf5Tamper(old).setDataset(std::string(kSamplesOfVersion1), H5T_STD_I32LE, {1}, {3});
    dir.write("upgradedOdb.odb", "earlier");

    EXPECT_EQ(messageOf([&] { upgradeStorage(old, target); }),
              old + ": " + kSamplesOfVersion1 + ": expected floating values, found integers");
    EXPECT_EQ(dir.read("upgradedOdb.odb"), "earlier");
    EXPECT_FALSE(dir.exists("upgradedOdb.odb.partial"));

    // A file that is not HDF5 at all fails before anything is written.
    dir.write("plain.odb", "not a database");
    EXPECT_EQ(messageOf([&] { upgradeStorage(dir.file("plain.odb"), target); }),
              dir.file("plain.odb") + ": not a database file (not an HDF5 file)");
    EXPECT_EQ(dir.read("upgradedOdb.odb"), "earlier");
}

}  // namespace
