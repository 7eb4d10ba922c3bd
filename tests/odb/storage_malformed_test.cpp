/*
 * Feeds the storage reader files that break the database format in known ways, and expects each to
 * fail with one exact odb_Exception message starting with the file path. Most cases write the
 * fixture database with odbw::writeOdb and change it through Hdf5Tamper. readAllMessage then opens
 * the file and reads every history and field array, so faults found only while reading are reached
 * too. Other tests cover files that are no database at all, the version check's walk of the file,
 * the older format's upgrade, flipped bytes in the global heap, and cut or flipped bytes read in a
 * child process. Files patched byte by byte after raw HDF5 calls cover damage the library does not
 * notice itself.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "e2e.h"
#include "hdf5_handles.h"
#include "hdf5_tamper.h"
#include "odb_Exception.h"
#include "storage.h"
#include "storage_fixtures.h"

namespace {

/// Opens the file and reads every array, as a full run would; the message of
/// the exception that raises, or "" when none does.
std::string readAllMessage(const std::string& path) {
    // Only odb_Exception is caught; any other exception escapes and fails the test, and a crash
    // ends the process.
    try {
        const std::unique_ptr<odb_detail::StorageFile> file = odb_detail::openStorage(path);
        const odb_detail::DatabaseInfo& info = file->structure();
        // Every step's history outputs are read before its field outputs, region by region and
        // frame by frame. No array is skipped, so a fault in any of them is reported.
        for (size_t s = 0; s < info.steps.size(); ++s) {
            const odb_detail::StepInfo& step = info.steps[s];
            for (size_t r = 0; r < step.historyRegions.size(); ++r)
                for (size_t o = 0; o < step.historyRegions[r].outputNames.size(); ++o)
                    file->readHistory(int(s), int(r), int(o));
            for (size_t f = 0; f < step.frames.size(); ++f)
                for (size_t k = 0; k < step.frames[f].fieldOutputs.size(); ++k)
                    file->readField(int(s), int(f), int(k));
        }
    } catch (const odb_Exception& error) {
        return error.message().CStr();
    }
    // An empty result means the whole file was read without complaint; every damage case expects a
    // message, so such a file fails its case.
    return "";
}

const std::string kStep = "/steps/0";
const std::string kStress = "/steps/0/frames/1/fieldOutputs/0";
// These paths and sizes match what everyMember() writes, and the messages below depend on them:
// this block's 2 rows of 4 give the "expected 8 values (length 2 x width 4)" case.
const std::string kBlock = kStress + "/blocks/0";  // single precision, 2 rows of 4, elements
const std::string kNodal = "/steps/0/frames/1/fieldOutputs/1/blocks/0";   // 3 rows of 2
const std::string kOutputs = "/steps/0/historyRegions/0/historyOutputs";  // 2 outputs
const std::string kOutput = kOutputs + "/0";                              // 3 values, 3 samples

// Added after each refusal that is about how a dataset is stored, so those messages end the same
// way.
const std::string kOnlyHere =
    "; only contiguous and compact datasets, stored in the database file itself, are read";

// One damage case: what names it in the trace, apply makes the change through an open tamper, and
// message is the text expected after the path.
struct Damage {
    const char* what;
    std::function<void(Hdf5Tamper&)> apply;
    std::string message;  // after "<file>: "
};

// The table is built on the first call and kept; its entries join the path constants above, which
// are defined earlier in this file.
const std::vector<Damage>& damages() {
    static const std::vector<Damage> table = {
        {"unknown version",
         [](Hdf5Tamper& t) { t.setAttribute("/", "formatVersion", H5T_STD_I32LE, 7); },
         "/@formatVersion: unknown format version 7 (this program reads version 2 and upgrades "
         "version 1)"},
        {"version of the wrong type",
         [](Hdf5Tamper& t) { t.setAttribute("/", "formatVersion", "2"); },
         "/@formatVersion: expected integers, found strings"},
        {"group missing", [](Hdf5Tamper& t) { t.remove(kStep + "/frames"); },
         "/steps/0/frames: missing"},
        {"attribute missing", [](Hdf5Tamper& t) { t.removeAttribute(kBlock, "length"); },
         kBlock + "@length: missing"},
        {"repository member missing, the next one beyond the count",
         [](Hdf5Tamper& t) { t.remove("/steps/0/frames/0"); },
         "/steps/0/frames/1: misnamed: the 1 members of /steps/0/frames must be named 0 to 0"},
        {"repository member of another name", [](Hdf5Tamper& t) { t.setGroup("/parts/extra"); },
         "/parts/extra: misnamed: the 2 members of /parts must be named 0 to 1"},
        {"extra instance beside two",
         [](Hdf5Tamper& t) { t.setGroup("/assembly/instances/extra"); },
         "/assembly/instances/extra: misnamed: the 3 members of /assembly/instances must be "
         "named 0 to 2"},
        {"repository member with a leading zero",
         [](Hdf5Tamper& t) { t.setGroup("/steps/0/frames/1/fieldOutputs/1/blocks/00"); },
         "/steps/0/frames/1/fieldOutputs/1/blocks/00: misnamed: the 2 members of "
         "/steps/0/frames/1/fieldOutputs/1/blocks must be named 0 to 1"},
        {"repository member numbered past a gap",
         [](Hdf5Tamper& t) { t.setGroup(kOutputs + "/12"); },
         kOutputs + "/12: misnamed: the 3 members of " + kOutputs + " must be named 0 to 2"},
        {"dataset where a group belongs",
         [](Hdf5Tamper& t) { t.setDataset("/assembly", H5T_STD_I32LE, {1}, {1}); },
         "/assembly: is not a group"},
        {"group where a dataset belongs", [](Hdf5Tamper& t) { t.setGroup(kBlock + "/data"); },
         kBlock + "/data: is not a dataset"},
        {"link instead of a member",
         [](Hdf5Tamper& t) { t.setSoftLink(kBlock + "/data", kNodal + "/data"); },
         kBlock + "/data: is a link, not a member stored in this file"},
        {"name of variable-length strings",
         [](Hdf5Tamper& t) {
             // The value is ordinary text; only its storage as a variable-length string causes the
             // refusal.
             t.setAttribute(kStep, "name", "Step-1 load", StringStorage::variableLength);
         },
         "/steps/0@name: expected fixed-length strings, found variable-length ones"},
        {"set instances of variable-length strings",
         [](Hdf5Tamper& t) {
             // Strings in a dataset get the same refusal as those in an attribute.
             t.setStrings("/assembly/elementSets/0/instances", {"PLATE-1", "PLATE-2"},
                          StringStorage::variableLength);
         },
         "/assembly/elementSets/0/instances: expected fixed-length strings, found variable-length "
         "ones"},
        {"number where a name belongs",
         [](Hdf5Tamper& t) { t.setAttribute(kStep, "name", H5T_STD_I32LE, 5); },
         "/steps/0@name: expected strings, found integers"},
        {"floating value where an integer belongs",
         [](Hdf5Tamper& t) { t.setAttribute(kBlock, "length", H5T_IEEE_F64LE, 2); },
         kBlock + "@length: expected integers, found floating values"},
        {"list where one value belongs",
         [](Hdf5Tamper& t) {
             // Two names where the format keeps one scalar value.
             t.setAttribute(kStep, "name", std::vector<std::string>{"a", "b"});
         },
         "/steps/0@name: expected one value, found 2"},
        {"integer beyond 32 bits",
         [](Hdf5Tamper& t) { t.setAttribute(kBlock, "width", H5T_STD_I64LE, 1e10); },
         kBlock + "@width: value 10000000000 at index 0 is out of the range of a 32-bit integer"},
        {"negative length",
         [](Hdf5Tamper& t) { t.setAttribute(kBlock, "length", H5T_STD_I32LE, -1); },
         kBlock + "@length: negative size -1"},
        {"negative number of elements",
         [](Hdf5Tamper& t) { t.setAttribute(kBlock, "numberOfElements", H5T_STD_I32LE, -3); },
         kBlock + "@numberOfElements: negative size -3"},
        {"data not length x width",
         [](Hdf5Tamper& t) {
             // Ten values in one dimension miss the block's 2 x 4 = 8.
             t.setDataset(kBlock + "/data", H5T_IEEE_F32LE, {10}, std::vector<double>(10, 1));
         },
         kBlock + "/data: expected 8 values (length 2 x width 4), found 10"},
        {"data rows and columns swapped",
         [](Hdf5Tamper& t) {
             // The count of 8 is right, so the shape check is reached and reports rows and columns
             // the wrong way round.
             t.setDataset(kBlock + "/data", H5T_IEEE_F32LE, {4, 2}, std::vector<double>(8, 1));
         },
         kBlock + "/data: expected 2 rows of 4 values, found 4 rows of 2"},
        {"data of three dimensions",
         [](Hdf5Tamper& t) {
             // Again 8 values, so it is the number of dimensions that is reported.
             t.setDataset(kBlock + "/data", H5T_IEEE_F32LE, {2, 2, 2}, std::vector<double>(8, 1));
         },
         kBlock + "/data: expected one or two dimensions, found 3"},
        {"data of the other precision",
         [](Hdf5Tamper& t) {
             // Shape and count are right; only the 64-bit floats clash with the block's single
             // precision.
             t.setDataset(kBlock + "/data", H5T_IEEE_F64LE, {2, 4}, std::vector<double>(8, 1));
         },
         kBlock +
             "/data: expected 32-bit floating values for the block's precision, found 64-bit ones"},
        {"data of integers",
         [](Hdf5Tamper& t) {
             // Integers are named as such, not by width, in the precision message.
             t.setDataset(kBlock + "/data", H5T_STD_I32LE, {2, 4}, std::vector<double>(8, 1));
         },
         kBlock +
             "/data: expected 32-bit floating values for the block's precision, found integers"},
        {"element labels not one per row",
         [](Hdf5Tamper& t) {
             // Three element labels for the block's 2 rows.
             t.setDataset(kBlock + "/elementLabels", H5T_STD_I32LE, {3}, {1, 2, 3});
         },
         kBlock + "/elementLabels: expected 2 values (length 2), found 3"},
        {"integration points missing",
         [](Hdf5Tamper& t) { t.remove(kBlock + "/integrationPoints"); },
         kBlock +
             "/integrationPoints: missing: element labels and integration points come together"},
        {"node labels not one per row",
         [](Hdf5Tamper& t) {
             // The nodal block has 3 rows; 64-bit labels are accepted as integers, so only the
             // count of 2 is reported.
             t.setDataset(kNodal + "/nodeLabels", H5T_STD_I64LE, {2}, {1, 2});
         },
         kNodal + "/nodeLabels: expected 3 values (length 3), found 2"},
        {"node labels of strings",
         [](Hdf5Tamper& t) {
             // Label values stored as text are refused by type, before their count is checked.
             t.setStrings(kNodal + "/nodeLabels", {"7", "8", "9"});
         },
         kNodal + "/nodeLabels: expected integers, found strings"},
        {"labels of two dimensions",
         [](Hdf5Tamper& t) {
             // Three labels are the right count, but in two dimensions.
             t.setDataset(kNodal + "/nodeLabels", H5T_STD_I32LE, {3, 1}, {7, 8, 9});
         },
         kNodal + "/nodeLabels: expected one dimension, found 2"},
        {"history offset beyond the values",
         [](Hdf5Tamper& t) {
             // Output 0 has 3 values. With offsets {0, 2, 9, 3}, the offset at index 2 must lie
             // between the one before it (2) and the number of values (3), so 9 is out of range.
             t.setDataset(kOutput + "/offsets", H5T_STD_I64LE, {4}, {0, 2, 9, 3});
         },
         kOutput + "/offsets: offset 9 at index 2 is out of range (2 to 3)"},
        {"history offsets decreasing",
         [](Hdf5Tamper& t) {
             // The same bounds, from 2 to 3, catch the offset 1 that goes back below its
             // predecessor.
             t.setDataset(kOutput + "/offsets", H5T_STD_I64LE, {4}, {0, 2, 1, 3});
         },
         kOutput + "/offsets: offset 1 at index 2 is out of range (2 to 3)"},
        {"history offsets not from 0",
         [](Hdf5Tamper& t) {
             // The offsets must start at 0, whatever follows.
             t.setDataset(kOutput + "/offsets", H5T_STD_I64LE, {4}, {1, 2, 2, 3});
         },
         kOutput + "/offsets: the first offset is 1, not 0"},
        {"history offsets short of the values",
         [](Hdf5Tamper& t) {
             // Three offsets ending at 2 leave the third value outside every sample.
             t.setDataset(kOutput + "/offsets", H5T_STD_I64LE, {3}, {0, 2, 2});
         },
         kOutput + "/offsets: the last offset is 2, not the number of values 3"},
        {"history offsets empty",
         [](Hdf5Tamper& t) { t.setDataset(kOutput + "/offsets", H5T_STD_I64LE, {0}, {}); },
         kOutput + "/offsets: expected at least one value, found 0"},
        {"history values of strings",
         [](Hdf5Tamper& t) {
             // The values must be floating point; text is refused by type.
             t.setStrings(kOutput + "/values", {"1", "2", "3"});
         },
         kOutput + "/values: expected floating values, found strings"},
        {"set offsets not one more than the members",
         [](Hdf5Tamper& t) {
             // A set with 2 members needs 3 offsets, one before each member plus one at the end.
             t.setDataset("/assembly/elementSets/0/offsets", H5T_STD_I64LE, {2}, {0, 2});
         },
         "/assembly/elementSets/0/offsets: expected 3 values (one more than the members), found 2"},
        {"set offset beyond the labels",
         [](Hdf5Tamper& t) {
             // With 2 labels, the offset at index 1 must lie between the preceding 0 and 2, so 5
             // is out of range.
             t.setDataset("/assembly/elementSets/0/offsets", H5T_STD_I64LE, {3}, {0, 5, 5});
         },
         "/assembly/elementSets/0/offsets: offset 5 at index 1 is out of range (0 to 2)"},
        {"assembly set naming no instance of the assembly",
         [](Hdf5Tamper& t) {
             // The fixture's assembly has two instances; PLATE-3 is neither of them.
             t.setStrings("/assembly/elementSets/0/instances", {"PLATE-1", "PLATE-3"});
         },
         "/assembly/elementSets/0/instances[1]: set \"ALL\" names instance \"PLATE-3\"; the "
         "assembly's sets name its instances"},
        {"instance set naming another instance",
         [](Hdf5Tamper& t) {
             // An instance's set may name only its own instance or "".
             t.setStrings("/assembly/instances/0/elementSets/0/instances", {"PLATE-2"});
         },
         "/assembly/instances/0/elementSets/0/instances[0]: set \"OWN\" names instance "
         "\"PLATE-2\"; a set of instance \"PLATE-1\" names \"\" or \"PLATE-1\""},
        {"part set naming an instance",
         [](Hdf5Tamper& t) { t.setStrings("/parts/0/nodeSets/0/instances", {"PLATE-1"}); },
         "/parts/0/nodeSets/0/instances[0]: set \"P-N\" names instance \"PLATE-1\"; a part's sets "
         "name \"\" (every instance of the part)"},
        {"tab in a step name", [](Hdf5Tamper& t) { t.setAttribute(kStep, "name", "Step\t1"); },
         "/steps/0@name: holds a control character (code 9) at position 4; names and descriptions "
         "must stay on one line"},
        {"line break in a frame description",
         [](Hdf5Tamper& t) { t.setAttribute("/steps/0/frames/1", "description", "Increment 1\n"); },
         "/steps/0/frames/1@description: holds a control character (code 10) at position 11; names "
         "and descriptions must stay on one line"},
        {"carriage return in a component label",
         [](Hdf5Tamper& t) {
             // Positions count from 0: the carriage return follows "S22" at index 3, and index 1
             // in the message is the label's place in the list.
             t.setAttribute(kStress, "componentLabels",
                            std::vector<std::string>{"S11", "S22\r", "S33", "S12"});
         },
         kStress + "@componentLabels[1]: holds a control character (code 13) at position 3; names "
                   "and descriptions must stay on one line"},
        {"C1 line break in a set name",
         [](Hdf5Tamper& t) { t.setAttribute("/parts/0/nodeSets/0", "name", "P\xC2\x85N"); },
         "/parts/0/nodeSets/0@name: holds a control character (code 194) at position 1; names and "
         "descriptions must stay on one line"},
        {"delete character in a region description",
         [](Hdf5Tamper& t) { t.setAttribute("/steps/0/historyRegions/1", "description", "E\x7f"); },
         "/steps/0/historyRegions/1@description: holds a control character (code 127) at position "
         "1; names and descriptions must stay on one line"},
        {"escape in a history output name",
         [](Hdf5Tamper& t) { t.setAttribute(kOutput, "name", "U\x1b[1"); },
         kOutput + "@name: holds a control character (code 27) at position 1; names and "
                   "descriptions must stay on one line"},
        {"duplicate step names",
         [](Hdf5Tamper& t) { t.setAttribute("/steps/1", "name", "Step-1 load"); },
         "/steps/1@name: duplicate name \"Step-1 load\" (also at /steps/0@name)"},
        {"duplicate field output names",
         [](Hdf5Tamper& t) { t.setAttribute("/steps/0/frames/1/fieldOutputs/2", "name", "U"); },
         "/steps/0/frames/1/fieldOutputs/2@name: duplicate name \"U\" (also at "
         "/steps/0/frames/1/fieldOutputs/1@name)"},
        {"duplicate instance names",
         [](Hdf5Tamper& t) { t.setAttribute("/assembly/instances/1", "name", "PLATE-1"); },
         "/assembly/instances/1@name: duplicate name \"PLATE-1\" (also at "
         "/assembly/instances/0@name)"},
        {"unknown data type",
         [](Hdf5Tamper& t) { t.setAttribute(kStress, "type", H5T_STD_I32LE, 42); },
         kStress + "@type: unknown data type code 42"},
        {"unknown position",
         [](Hdf5Tamper& t) { t.setAttribute(kBlock, "position", H5T_STD_I32LE, 9); },
         kBlock + "@position: unknown position code 9"},
        {"unknown invariant",
         [](Hdf5Tamper& t) { t.setAttribute(kStress, "validInvariants", H5T_STD_I32LE, 8); },
         kStress + "@validInvariants[0]: unknown invariant code 8"},
        {"block data in chunks",
         [](Hdf5Tamper& t) {
             // Chunked storage is refused even for a dataset as small as 3 labels.
             t.setStoredDataset(kNodal + "/nodeLabels", {3}, DatasetStorage::chunked);
         },
         kNodal + "/nodeLabels: is stored in chunks (chunked, compressed or filtered)" + kOnlyHere},
        {"set labels in another file",
         [](Hdf5Tamper& t) {
             // The message names only the kind of storage, not the external file.
             t.setStoredDataset("/assembly/elementSets/0/labels", {2}, DatasetStorage::external,
                                "/etc/passwd");
         },
         "/assembly/elementSets/0/labels: has external storage (its values are in other files)" +
             kOnlyHere},
        {"labels mapped from another dataset",
         [](Hdf5Tamper& t) {
             // A virtual dataset is refused whatever it maps from, here the element labels of
             // another block.
             t.setStoredDataset(kNodal + "/nodeLabels", {3}, DatasetStorage::virtual_,
                                kBlock + "/elementLabels");
         },
         kNodal + "/nodeLabels: is a virtual dataset (its values come from other datasets)" +
             kOnlyHere},
        {"labels mapped from themselves",
         [](Hdf5Tamper& t) {
             // A mapping onto itself gets the same message as one onto another dataset.
             t.setStoredDataset(kNodal + "/nodeLabels", {3}, DatasetStorage::virtual_,
                                kNodal + "/nodeLabels");
         },
         kNodal + "/nodeLabels: is a virtual dataset (its values come from other datasets)" +
             kOnlyHere},
        {"half a billion values declared, never written",
         [](Hdf5Tamper& t) {
             // 500000000 values of 4 bytes declare 2000000000 bytes; the reader compares this with
             // the 0 bytes stored and reports the damage.
             t.setStoredDataset(kOutput + "/values", {500000000}, DatasetStorage::unwritten);
         },
         kOutput + "/values: damaged: declares 2000000000 bytes of values, but stores only 0"},
        {"data in chunks and an unknown data type: the walk's finding comes first",
         [](Hdf5Tamper& t) {
             // Two faults at once: the unknown type code, and the chunked labels on the next line.
             t.setAttribute(kStress, "type", H5T_STD_I32LE, 42);
             // The expected message is the chunked storage, so the walk's finding is reported
             // before the check of type codes.
             t.setStoredDataset(kNodal + "/nodeLabels", {3}, DatasetStorage::chunked);
         },
         kNodal + "/nodeLabels: is stored in chunks (chunked, compressed or filtered)" + kOnlyHere},
        {"complex flag neither 0 nor 1",
         [](Hdf5Tamper& t) { t.setAttribute(kStress, "isComplex", H5T_STD_I8LE, 2); },
         kStress + "@isComplex: expected 0 or 1, found 2"},
    };
    // The same vector is returned on every call.
    return table;
}

// Each case starts from a fresh copy of the fixture in its own scratch directory, so no damage
// carries over to the next.
TEST(StorageMalformed, EachDamageGivesItsMessage) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.what);
        ScratchDir dir;
        const std::string path = dir.file("model.odb");
        odbw::writeOdb(path, everyMember());
        {
            // The tamper lives in its own block so that its destructor closes it at the end of the
            // block, before the file is read.
            Hdf5Tamper tamper(path);
            damage.apply(tamper);
        }
        EXPECT_EQ(readAllMessage(path), path + ": " + damage.message);
    }
}

// The version check of a database of the current version walks it for the
// open that follows: its walk's findings come from the version check, and a
// file changed after it is walked anew by the open.
TEST(StorageMalformed, TheVersionCheckWalksForTheOpen) {
    // The chunked-labels refusal expected both from the version check and from the later full
    // read.
    const std::string chunks = kNodal + "/nodeLabels: is stored in chunks (chunked, compressed or "
                                        "filtered)" + kOnlyHere;
    const auto chunked = [](const std::string& path) {
        Hdf5Tamper tamper(path);
        tamper.setStoredDataset(kNodal + "/nodeLabels", {3}, DatasetStorage::chunked);
    };
    ScratchDir dir;
    const std::string damaged = dir.file("damaged.odb");
    odbw::writeOdb(damaged, everyMember());
    // The damage is made before the version check, so the check's walk must find it.
    chunked(damaged);
    try {
        // Reading only the version of a current-version file still walks the whole file, so the
        // damage is reported here rather than at open.
        odb_detail::storageVersion(damaged);
        ADD_FAILURE() << "no exception";
    } catch (const odb_Exception& error) {
        EXPECT_EQ(std::string(error.message().CStr()), damaged + ": " + chunks);
    }

    const std::string changed = dir.file("changed.odb");
    odbw::writeOdb(changed, everyMember());
    // The clean file passes the check, which walks it once before the damage.
    EXPECT_EQ(odb_detail::storageVersion(changed), odbw::kCurrentVersion);
    chunked(changed);
    // The read after the damage reports it, so the open does not rely on the walk done by the
    // earlier version check.
    EXPECT_EQ(readAllMessage(changed), changed + ": " + chunks);
}

// The older version keeps each history sample as a dataset of a numbered
// group, a repository like the others, read when the database is upgraded.
TEST(StorageMalformed, MisnamedSampleOfTheOlderVersionIsNamed) {
    ScratchDir dir;
    const std::string path = dir.file("old.odb");
    // Written in the older format, where samples are kept as numbered datasets.
    odbw::writeOdb(path, everyMember(), odbw::kOlderVersion);
    const std::string samples = kOutput + "/samples";
    // The temporary tamper is destroyed at the end of the statement, before the upgrade reads the
    // file.
    Hdf5Tamper(path).setDataset(samples + "/extra", H5T_IEEE_F32LE, {1}, {1});
    // Output 0 has 3 samples, so with "extra" there are 4 members, which would have to be named 0
    // to 3.
    EXPECT_EQ(messageOf([&] { odb_detail::upgradeStorage(path, dir.file("upgradedOdb.odb")); }),
              path + ": " + samples + "/extra: misnamed: the 4 members of " + samples +
                  " must be named 0 to 3");
}

// Each case is a file that is not a database at all; open and the version check must both refuse
// it with the same message.
TEST(StorageMalformed, FilesThatAreNoDatabaseSayWhy) {
    ScratchDir dir;
    dir.write("empty.odb", "");
    dir.write("text.odb", "ODB EXTRACTIONS\n");
    std::filesystem::create_directory(dir.file("folder.odb"));
    // A reader that opened the pipe would wait for a writer; the expected message shows it is
    // refused as not a regular file.
    ASSERT_EQ(mkfifo(dir.file("pipe.odb").c_str(), 0600), 0);
    odbw::writeOdb(dir.file("whole.odb"), everyMember());
    const std::string whole = fileBytes(dir.file("whole.odb"));
    // The first half of a valid file: it starts like HDF5 but stops partway through.
    dir.write("truncated.odb", whole.substr(0, whole.size() / 2));
    odbw::writeOdb(dir.file("unversioned.odb"), everyMember());
    // A valid HDF5 file that lacks only the root's version attribute.
    Hdf5Tamper(dir.file("unversioned.odb")).removeAttribute("/", "formatVersion");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing.odb", "no such file"},
        {"empty.odb", "not a database file (not an HDF5 file)"},
        {"text.odb", "not a database file (not an HDF5 file)"},
        {"folder.odb", "is a directory, not a database file"},
        {"pipe.odb", "is not a regular file, not a database file"},
        {"truncated.odb", "damaged or truncated database file"},
        {"unversioned.odb", "not a database file (no attribute formatVersion at the root)"},
    };
    // Both entry points are tried on each file, with the same expected message.
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        EXPECT_EQ(readAllMessage(path), path + ": " + problem);
        try {
            odb_detail::storageVersion(path);
            ADD_FAILURE() << "no exception";
        } catch (const odb_Exception& error) {
            EXPECT_EQ(std::string(error.message().CStr()), path + ": " + problem);
        }
    }
}

/// Variable-length strings live in the file's global heap, which has no
/// checksum and which the HDF5 library trusts: a damaged heap made it read out
/// of bounds or never return. Refused before any of it is read, such a file
/// gives the same message whatever the heap holds.
TEST(StorageMalformed, DamagedHeapOfVariableLengthStringsIsNeverRead) {
    // The fixture holds no variable-length strings, so the tamper adds two, which puts a global
    // heap into the file.
    ScratchDir dir;
    const std::string path = dir.file("model.odb");
    odbw::writeOdb(path, everyMember());
    {
        Hdf5Tamper tamper(path);
        // The root's name is the first of the two strings the expected message reports.
        tamper.setAttribute("/", "name", "plate", StringStorage::variableLength);
        tamper.setStrings("/assembly/elementSets/0/instances", {"PLATE-1", "PLATE-2"},
                          StringStorage::variableLength);
    }
    const std::string bytes = fileBytes(path);
    // The heap is found by its marker bytes; the test stops if no heap was written.
    const size_t heap = bytes.find("GCOL");
    ASSERT_NE(heap, std::string::npos);
    // The heap's header, its three strings and the header of its free space:
    // flips there made the library hang or read out of bounds.
    const size_t heapEnd = std::min(bytes.size(), heap + 128);
    const std::string refused =
        path + ": /@name: expected fixed-length strings, found variable-length ones";
    // Each byte is flipped on its own, with all other bytes as written.
    for (size_t at = heap; at < heapEnd; ++at) {
        std::string flipped = bytes;
        // XOR with a nonzero constant changes every byte it touches.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
        // The temporary stream is closed at the end of the statement, so the read sees the flipped
        // bytes.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << flipped;
        // The same message after each flip shows the refusal does not depend on the heap's bytes.
        ASSERT_EQ(readAllMessage(path), refused) << "byte " << at << " flipped";
    }
}

/// Cuts and damages a good file at many places: every reader outcome must be
/// the file's contents or an odb_Exception, never a crash. The reads run in a
/// child process, which ends without the leak check: the HDF5 library itself
/// keeps some of what it allocates on its way out of a damaged file.
TEST(StorageMalformed, DamagedBytesNeverCrash) {
    ScratchDir dir;
    const std::string good = dir.file("good.odb");
    odbw::writeOdb(good, everyMember());
    const std::string bytes = fileBytes(good);
    const std::string path = dir.file("bad.odb");
    // The reads run in a child so that a crash or the exit without the leak check touches only the
    // child; the parent judges by its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The step puts the damage at most 97 places spread over the file; a file of 9700 bytes
        // gives a step of 101 and places 0, 101, 202 and so on.
        const size_t step = bytes.size() / 97 + 1;
        for (size_t at = 0; at < bytes.size(); at += step) {
            std::string flipped = bytes;
            flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
            // Each place is tried twice: the file cut just before it, which at 0 is an empty file,
            // and the whole file with that one byte flipped.
            for (const std::string& damaged : {bytes.substr(0, at), flipped}) {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
                // The message is ignored; here it only matters that the read returns or throws
                // odb_Exception.
                readAllMessage(path);
            }
        }
        // _exit skips exit handlers and static destructors, so the child ends at once with status
        // 0 and none of the parent's teardown runs twice.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal, such as after a crash, did not exit normally and fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

/// Writes a file in the oldest format (no checksums, as h5py writes by
/// default) with `make`, then puts `to` where `from` first stands: damage the
/// library does not notice on its own.
void writePatched(const std::string& path, const std::function<void(hid_t)>& make,
                  const std::string& from, const std::string& to) {
    {
        // Created with default properties, in the file format the comment above describes.
        const odb_detail::FileHandle file(
            H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT));
        ASSERT_TRUE(file.valid());
        // The file is closed at the end of this block, so its bytes are complete before they are
        // read back.
        make(file.get());
    }
    std::string bytes = fileBytes(path);
    // Only the first match is replaced, so from must be unique to the part meant to be damaged.
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    // In each case below, to is as long as from, so nothing after the patch moves.
    bytes.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// Dataset "/labels" of two 32-bit integers stored compact, inside its object header.
void makeCompactLabels(hid_t file) {
    const hsize_t two = 2;
    const odb_detail::DataspaceHandle space(H5Screate_simple(1, &two, nullptr));
    const odb_detail::PropertyListHandle creation(H5Pcreate(H5P_DATASET_CREATE));
    // Compact layout keeps the values inside the dataset's object header, where the patch can
    // reach them next to their layout message.
    ASSERT_GE(H5Pset_layout(creation.get(), H5D_COMPACT), 0);
    const odb_detail::DatasetHandle labels(H5Dcreate2(file, "/labels", H5T_STD_I32LE, space.get(),
                                                      H5P_DEFAULT, creation.get(), H5P_DEFAULT));
    // The patches below find these values by their stored bytes.
    const int values[] = {0x51525354, 0x55565758};
    ASSERT_GE(H5Dwrite(labels.get(), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values), 0);
}

/// Attribute "formatVersion" of the root: 2, a 32-bit integer.
void makeVersion(hid_t file) {
    // A scalar dataspace: one value, as the format keeps the version.
    const odb_detail::DataspaceHandle space(H5Screate(H5S_SCALAR));
    const odb_detail::AttributeHandle version(
        H5Acreate2(file, "formatVersion", H5T_STD_I32LE, space.get(), H5P_DEFAULT, H5P_DEFAULT));
    const int two = 2;
    ASSERT_GE(H5Awrite(version.get(), H5T_NATIVE_INT, &two), 0);
}

/// Damage that made the library copy or convert beyond a value's bytes: a
/// compact dataset storing fewer bytes than its values take (it copied them
/// out of a buffer of the stored size), and an integer type with more bits
/// than bytes (its conversion read past the value). Such reads crash or not
/// depending on what lies beyond, so they must be refused before any is made.
TEST(StorageMalformed, ValuesBeyondTheirStoredBytesAreNeverRead) {
    const std::string values("\x54\x53\x52\x51\x58\x57\x56\x55", 8);
    // The layout message: version 3, class 0 (compact), the size in two bytes, the values.
    const std::string compact = std::string("\x03\x00\x08\x00", 4) + values;
    // The type of a signed 32-bit little-endian integer: class and version,
    // flags, its size in four bytes, its bit offset and precision in two each.
    const std::string int32("\x10\x08\x00\x00\x04\x00\x00\x00\x00\x00\x20\x00", 12);
    // from and to are the byte strings swapped in the written file. The undamaged case swaps the
    // layout for itself, so its message shows the reader got past the values when nothing was
    // changed. The two integer cases change only the last two or four bytes of the type.
    struct Case {
        const char* what;
        std::function<void(hid_t)> make;
        std::string from, to, message;  // after "<file>: "
    } cases[] = {
        {"compact values stored in 0 bytes", makeCompactLabels, compact,
         std::string("\x03\x00\x00\x00", 4) + values,
         "/labels: damaged: declares 8 bytes of values, but stores only 0"},
        {"compact values undamaged", makeCompactLabels, compact, compact,
         "not a database file (no attribute formatVersion at the root)"},
        {"an integer of 1024 bits in 4 bytes", makeVersion, int32,
         int32.substr(0, 10) + std::string("\x00\x04", 2),
         "/@formatVersion: damaged: its type is not valid"},
        {"an integer whose bits start beyond its bytes", makeVersion, int32,
         int32.substr(0, 8) + std::string("\x40\x00\x20\x00", 4),
         "/@formatVersion: damaged: its type is not valid"},
    };
    // Each case writes its own patched file in a fresh directory and expects only its message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.file("patched.odb");
        writePatched(path, c.make, c.from, c.to);
        EXPECT_EQ(readAllMessage(path), path + ": " + c.message);
    }
}

}  // namespace
