// Bad input through the built program: databases that can't be opened,
// configuration files of any content and odd command lines. Each gets its
// message and status, and no run leaves results that look complete.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "field_database.h"
#include "hdf5_tamper.h"

namespace {

const char* const kFailureReport = "\nODB Application exited with error(s)\n";
const char* const kEarlierResults = "old results\n";
const char* const kMassLine = "Step_1__Mass\t2.5\n";

/// One step "Step-1" of mass 2.5 whose frame holds a scalar field "A", and
/// the assembly's element set "TOP".
odbw::Database smallModel() {
    odbw::Database db = oneFrameDatabase({makeField("A", 2, {makeBlock(2, 1, {1, 2}, 0, 2)})});
    db.assembly.elementSets = {{"TOP", {{"PART-1-1", {1}}}}};
    db.steps[0].mass = 2.5;
    return db;
}

/// The bytes of a database file written in `version`.
std::string databaseBytes(int version) {
    ScratchDir dir;
    dir.writeDatabase("model.odb", smallModel(), version);
    return dir.read("model.odb");
}

/// Writes the database of the h5py script as "model.odb", breaking the rule
/// `breach` names when it is not empty.
void writeWithH5py(const ScratchDir& dir, const std::string& breach = "") {
    const std::string command = std::string("\"") + H5PY_PYTHON + "\" \"" + H5PY_WRITER_CHECK +
                                "\" \"" + dir.file("model.odb") + "\" " + breach;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

/// Writes the small model as "model.odb" in `version`, then damages it.
void writeDamaged(const ScratchDir& dir, int version,
                  const std::function<void(Hdf5Tamper&)>& damage) {
    dir.writeDatabase("model.odb", smallModel(), version);
    Hdf5Tamper tamper(dir.file("model.odb"));
    damage(tamper);
}

// A database that can't be opened (or upgraded) ends the run before
// "params.txt" is touched: an earlier run's results stay as they were but for
// their marker, and nothing else is left behind.
TEST(BadInputTest, UnopenableDatabaseIsReportedAndEarlierResultsStay) {
    const std::string current = databaseBytes(odbw::kCurrentVersion);
    const std::string older = databaseBytes(odbw::kOlderVersion);
    auto control = [](int code, int position) {
        return "holds a control character (code " + std::to_string(code) + ") at position " +
               std::to_string(position) + "; names and descriptions must stay on one line";
    };
    struct Case {
        const char* what;
        std::function<void(const ScratchDir&)> make;
        std::string message;  // after "model.odb: "
    } cases[] = {
        {"a text file", [](const ScratchDir& d) { d.write("model.odb", "ODB EXTRACTIONS\n"); },
         "not a database file (not an HDF5 file)"},
        {"an empty file", [](const ScratchDir& d) { d.write("model.odb", ""); },
         "not a database file (not an HDF5 file)"},
        {"a directory",
         [](const ScratchDir& d) { std::filesystem::create_directory(d.file("model.odb")); },
         "is a directory, not a database file"},
        {"cut inside its signature",
         [&](const ScratchDir& d) { d.write("model.odb", current.substr(0, 4)); },
         "not a database file (not an HDF5 file)"},
        {"cut after its signature",
         [&](const ScratchDir& d) { d.write("model.odb", current.substr(0, 40)); },
         "damaged or truncated database file"},
        {"cut in half",
         [&](const ScratchDir& d) { d.write("model.odb", current.substr(0, current.size() / 2)); },
         "damaged or truncated database file"},
        {"short of its last byte",
         [&](const ScratchDir& d) { d.write("model.odb", current.substr(0, current.size() - 1)); },
         "damaged or truncated database file"},
        {"of the older version, cut in half",
         [&](const ScratchDir& d) { d.write("model.odb", older.substr(0, older.size() / 2)); },
         "damaged or truncated database file"},
        {"of the older version, a member missing",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kOlderVersion,
                          [](Hdf5Tamper& t) { t.remove("/steps/0/frames"); });
         },
         "/steps/0/frames: missing"},
        {"a member missing",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion,
                          [](Hdf5Tamper& t) { t.remove("/steps/0/frames"); });
         },
         "/steps/0/frames: missing"},
        {"a set's labels of the wrong shape",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setDataset("/assembly/elementSets/0/labels", H5T_STD_I32LE, {1, 1}, {1});
             });
         },
         "/assembly/elementSets/0/labels: expected one dimension, found 2"},
        {"a set's offsets and members that disagree",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setDataset("/assembly/elementSets/0/offsets", H5T_STD_I64LE, {1}, {0});
             });
         },
         "/assembly/elementSets/0/offsets: expected 2 values (one more than the members), found 1"},
        {"a tab in a step name",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion,
                          [](Hdf5Tamper& t) { t.setAttribute("/steps/0", "name", "Step\t1"); });
         },
         "/steps/0@name: " + control(9, 4)},
        {"a line break in a frame description",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setAttribute("/steps/0/frames/0", "description", "Increment\n1");
             });
         },
         "/steps/0/frames/0@description: " + control(10, 9)},
        {"a bell in a field output name",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setAttribute("/steps/0/frames/0/fieldOutputs/0", "name", "A\a");
             });
         },
         "/steps/0/frames/0/fieldOutputs/0@name: " + control(7, 1)},
        {"a line separator in a step name, written by h5py",
         [](const ScratchDir& d) { writeWithH5py(d, "step-line-separator"); },
         "/steps/0@name: holds a line separator (U+2028) at position 6; names and descriptions "
         "must stay on one line"},
        {"a step name of bytes that are not UTF-8",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setAttribute("/steps/0", "name", "\xff\xff\xff\xff\xff\xff");
             });
         },
         "/steps/0@name: is not valid UTF-8 at position 0 (byte 0xFF); names and descriptions "
         "must be UTF-8 text"},
        {"a paragraph separator in a field output name",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setAttribute("/steps/0/frames/0/fieldOutputs/0", "name", "A\u2029B");
             });
         },
         "/steps/0/frames/0/fieldOutputs/0@name: holds a paragraph separator (U+2029) at "
         "position 1; names and descriptions must stay on one line"},
        // Refused by the check that runs before the open, in a child process.
        {"a named pipe",
         [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("model.odb").c_str(), 0600), 0); },
         "is not a regular file, not a database file"},
        {"a set's labels stored in another file",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setStoredDataset("/assembly/elementSets/0/labels", {1}, DatasetStorage::external,
                                    "/etc/passwd");
             });
         },
         "/assembly/elementSets/0/labels: has external storage (its values are in other "
         "files); only contiguous and compact datasets, stored in the database file itself, "
         "are read"},
        {"a set's labels mapped from themselves",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kCurrentVersion, [](Hdf5Tamper& t) {
                 t.setStoredDataset("/assembly/elementSets/0/labels", {1}, DatasetStorage::virtual_,
                                    "/assembly/elementSets/0/labels");
             });
         },
         "/assembly/elementSets/0/labels: is a virtual dataset (its values come from other "
         "datasets); only contiguous and compact datasets, stored in the database file itself, "
         "are read"},
        {"of the older version, half a billion labels declared and never written",
         [](const ScratchDir& d) {
             writeDamaged(d, odbw::kOlderVersion, [](Hdf5Tamper& t) {
                 t.setStoredDataset("/assembly/elementSets/0/labels", {500000000},
                                    DatasetStorage::unwritten);
             });
         },
         "/assembly/elementSets/0/labels: damaged: declares 2000000000 bytes of values, but "
         "stores only 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        c.make(dir);
        dir.write("config.txt", configText({"EXTRACT_MASS", "EXTRACT_FIELD", "EXTRACT_ALL"}));
        dir.write("params.txt", kEarlierResults);
        dir.write("paramsdone.txt", "Done\n");
        RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "model.odb: " + c.message + kFailureReport);
        EXPECT_EQ(dir.read("params.txt"), kEarlierResults);
        EXPECT_EQ(dir.entries(),
                  (std::vector<std::string>{"config.txt", "model.odb", "params.txt"}));
    }
}

// A copy of h5py's database (its default, oldest file format) that the
// damage loop (tools/damage_loop.py) found crashing the HDF5 library inside
// H5Aopen: the size of a block attribute's dataspace, 8, made 65288, so the
// library copied the attribute's value from far beyond its object header.
// Whether that copy meets mapped memory depends on the process, so what is
// required is the end: status 1 with the report, or a complete run.
TEST(BadInputTest, DamageFoundByTheDamageLoopNeverCrashes) {
    ScratchDir dir;
    writeWithH5py(dir);
    std::string bytes = dir.read("model.odb");
    // The attribute message after block 1's instance name: its version, its
    // name's size, its type's and its dataspace's sizes.
    const std::string header("PLATE-2\0\x0c\x00\x30\x00\0\0\0\0\x01\x00\x10\x00\x08\x00\x08\x00",
                             24);
    const size_t at = bytes.find(header);
    ASSERT_NE(at, std::string::npos);
    bytes[at + header.size() - 1] = '\xff';
    dir.write("model.odb", bytes);
    dir.write("config.txt", configText({"EXTRACT_MASS", "EXTRACT_FIELD", "EXTRACT_ALL"}));
    const RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
    if (run.status == 1) {
        EXPECT_EQ(run.err.rfind("model.odb: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(kFailureReport), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("paramsdone.txt")));
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

// The reader never rejects a configuration: whatever the bytes, the keywords
// it finds decide, and the run completes.
TEST(BadInputTest, ConfigurationOfAnyContentLetsTheRunComplete) {
    const std::string binary(
        "\x7f"
        "ELF\x02\x01\x01\0\0\0\xff\xfe\r\n\x80\x81",
        16);
    struct Case {
        const char* what;
        std::string text;
        std::string params;
    } cases[] = {
        {"binary bytes", binary + binary, ""},
        {"binary bytes around the keywords",
         binary + "ODB EXTRACTIONS" + binary + "EXTRACT_MASS" + binary, kMassLine},
        {"a line of ten megabytes",
         "ODB EXTRACTIONS\n" + std::string(10 << 20, 'x') + "EXTRACT_MASS\n", kMassLine},
        {"16 MiB exactly, the keyword at its end",
         "ODB EXTRACTIONS\n" + std::string((16 << 20) - 29, 'x') + "EXTRACT_MASS\n", kMassLine},
        {"carriage returns before the line breaks", "ODB EXTRACTIONS\r\nEXTRACT_MASS\r\n",
         kMassLine},
        {"carriage returns alone, one long line", "ODB EXTRACTIONS\rEXTRACT_MASS\r", kMassLine},
        {"no section", "EXTRACT_MASS\nEXTRACT_FIELD\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.writeDatabase("model.odb", smallModel());
        dir.write("config.txt", c.text);
        RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(dir.read("params.txt"), c.params);
        EXPECT_EQ(dir.read("paramsdone.txt"), "Done\n");
    }
}

// A configuration that exists but can't be read as a file of its own is no
// configuration: the run stops before the database is upgraded (the older
// version here would be), with the earlier results but for their marker. Nothing
// may make the run wait or read without end: a FIFO without a writer, a
// device that never ends.
TEST(BadInputTest, ConfigurationThatCantBeReadStopsTheRun) {
    const char* const kUnreadable = "Unable to open file\n";
    struct Case {
        const char* what;
        std::function<void(const ScratchDir&)> make;  // makes "config.txt"
        std::string err;
    } cases[] = {
        {"a directory",
         [](const ScratchDir& d) { std::filesystem::create_directory(d.file("config.txt")); },
         kUnreadable},
        {"a FIFO",
         [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("config.txt").c_str(), 0644), 0); },
         kUnreadable},
        {"a socket",
         [](const ScratchDir& d) {
             int listener = socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(listener, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = d.file("config.txt");
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::strcpy(address.sun_path, path.c_str());
             EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(listener);
         },
         kUnreadable},
        {"a link to a device without end",
         [](const ScratchDir& d) {
             std::filesystem::create_symlink("/dev/zero", d.file("config.txt"));
         },
         kUnreadable},
        {"one byte beyond 16 MiB",
         [](const ScratchDir& d) {
             d.write("config.txt",
                     configText({"EXTRACT_MASS"}) + std::string((16 << 20) - 28, 'x'));
         },
         "**ERROR** configuration file config.txt is larger than 16 MiB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.writeDatabase("model.odb", smallModel(), odbw::kOlderVersion);
        c.make(dir);
        dir.write("params.txt", kEarlierResults);
        dir.write("paramsdone.txt", "Done\n");
        RunResult run = runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(dir.read("params.txt"), kEarlierResults);
        EXPECT_EQ(dir.entries(),
                  (std::vector<std::string>{"config.txt", "model.odb", "params.txt"}));
    }
}

// A configuration the user may not read, with the permissions binding (the
// tests may run as root).
TEST(BadInputTest, ConfigurationWithoutReadPermissionStopsTheRun) {
    ScratchDir dir;
    dir.writeDatabase("model.odb", smallModel());
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
    ASSERT_EQ(chmod(dir.file("config.txt").c_str(), 0200), 0);
    PermissionBound bound(dir);
    std::string why;
    if (!bound.stop("cat config.txt", why)) GTEST_SKIP() << why;
    RunResult run = bound.run({"-odb", "model.odb", "-config", "config.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Unable to open file\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"config.txt", "model.odb"}));
}

/// Every name in the directory with the bytes it leads to ("" for a directory).
std::vector<std::pair<std::string, std::string>> snapshot(const ScratchDir& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : dir.entries())
        files.emplace_back(name,
                           std::filesystem::is_regular_file(dir.file(name)) ? dir.read(name) : "");
    return files;
}

// A result file or the upgraded copy that is one of the run's inputs, under
// whatever name, or the upgrade's temporary name taken by the database or a
// link: the run stops before it writes, replaces or removes anything.
TEST(BadInputTest, OutputThatIsAnInputStopsTheRunBeforeAnythingIsWritten) {
    const std::string overwrite = "**ERROR** result file ";
    const std::string upgraded = "**ERROR** upgraded database upgradedOdb.odb would overwrite the ";
    const std::string partialTaken =
        "upgradedOdb.odb.partial: already exists; the copy is written only into a new file of "
        "this name (move it away)" +
        std::string(kFailureReport);
    struct Case {
        const char* what;
        std::function<void(const ScratchDir&)> make;  // besides "config.txt"
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"the database reached through a directory as params.txt",
         [](const ScratchDir& d) {
             d.writeDatabase("params.txt", smallModel());
             std::filesystem::create_directory(d.file("x.odb"));
         },
         {"-odb", "x.odb/../params.txt", "-config", "config.txt"},
         overwrite + "params.txt would overwrite the output database x.odb/../params.txt\n"},
        {"the database hard-linked as paramsdone.txt",
         [](const ScratchDir& d) {
             d.writeDatabase("model.odb", smallModel());
             std::filesystem::create_hard_link(d.file("model.odb"), d.file("paramsdone.txt"));
         },
         {"-odb", "model.odb", "-config", "config.txt"},
         overwrite + "paramsdone.txt would overwrite the output database model.odb\n"},
        {"the configuration named paramsdone.txt",
         [](const ScratchDir& d) {
             d.writeDatabase("model.odb", smallModel());
             d.write("paramsdone.txt", configText({"EXTRACT_MASS"}));
         },
         {"-odb", "model.odb", "-config", "paramsdone.txt"},
         overwrite + "paramsdone.txt would overwrite the configuration file paramsdone.txt\n"},
        {"params.txt a link to the configuration",
         [](const ScratchDir& d) {
             d.writeDatabase("model.odb", smallModel());
             std::filesystem::create_symlink("config.txt", d.file("params.txt"));
         },
         {"-odb", "model.odb", "-config", "config.txt"},
         overwrite + "params.txt would overwrite the configuration file config.txt\n"},
        {"an older database named as its upgraded copy",
         [](const ScratchDir& d) {
             d.writeDatabase("upgradedOdb.odb", smallModel(), odbw::kOlderVersion);
         },
         {"-odb", "upgradedOdb.odb", "-config", "config.txt"},
         upgraded + "output database upgradedOdb.odb\n"},
        {"the configuration named as the upgraded copy of an older database",
         [](const ScratchDir& d) {
             d.writeDatabase("model.odb", smallModel(), odbw::kOlderVersion);
             d.write("upgradedOdb.odb", configText({"EXTRACT_MASS"}));
         },
         {"-odb", "model.odb", "-config", "upgradedOdb.odb"},
         upgraded + "configuration file upgradedOdb.odb\n"},
        {"an older database named as the upgrade's temporary file",
         [](const ScratchDir& d) {
             d.writeDatabase("upgradedOdb.odb.partial", smallModel(), odbw::kOlderVersion);
         },
         {"-odb", "upgradedOdb.odb.partial", "-config", "config.txt"},
         partialTaken},
        {"the upgrade's temporary name a link to another file",
         [](const ScratchDir& d) {
             d.writeDatabase("model.odb", smallModel(), odbw::kOlderVersion);
             d.write("victim.txt", "someone's file\n");
             std::filesystem::create_symlink("victim.txt", d.file("upgradedOdb.odb.partial"));
         },
         {"-odb", "model.odb", "-config", "config.txt"},
         partialTaken},
        {"the upgrade's temporary name a link to nowhere",
         [](const ScratchDir& d) {
             d.writeDatabase("model.odb", smallModel(), odbw::kOlderVersion);
             std::filesystem::create_symlink("nowhere/file", d.file("upgradedOdb.odb.partial"));
         },
         {"-odb", "model.odb", "-config", "config.txt"},
         partialTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("config.txt", configText({"EXTRACT_MASS"}));
        c.make(dir);
        const auto before = snapshot(dir);
        RunResult run = runQuarnex(dir, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(snapshot(dir), before);
    }
}

// Only the files of this run are compared: a database that happens to be named
// like the upgraded copy, and needs no upgrade, is read like any other.
TEST(BadInputTest, CurrentDatabaseNamedAsTheUpgradedCopyIsRead) {
    ScratchDir dir;
    dir.writeDatabase("upgradedOdb.odb", smallModel());
    dir.write("config.txt", configText({"EXTRACT_MASS"}));
    RunResult run = runQuarnex(dir, {"-odb", "upgradedOdb.odb", "-config", "config.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("params.txt"), kMassLine);
}

// Command lines the option table of the command-line tests leaves out: empty
// elements, a name too long for the file system.
TEST(BadInputTest, OddCommandLineElements) {
    const std::string longName(5000, 'm');
    struct Case {
        std::vector<std::string> args;
        std::string err;
        int status;
    } cases[] = {
        {{"", "-o", "", "-c", "config.txt"},
         "**ERROR** output database  .odb does not exist\n\n",
         1},
        {{"-o", "model.odb", "-c", ""}, "**ERROR** configuration file  does not exist\n\n", 1},
        {{"-o", longName, "-c", "config.txt"},
         "**ERROR** output database  " + longName + ".odb does not exist\n\n",
         1},
        {{"-o", "model.odb", "-c", "config.txt", "-e", ""},
         "An assembly level elset  does not exist in the output database :fields\n",
         1},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& arg : c.args) label += " [" + arg.substr(0, 20) + "]";
        SCOPED_TRACE(label);
        ScratchDir dir;
        dir.writeDatabase("model.odb", smallModel());
        dir.write("config.txt", configText({"EXTRACT_MASS"}));
        RunResult run = runQuarnex(dir, c.args);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(dir.exists("paramsdone.txt"), c.status == 0);
    }
}

}  // namespace
