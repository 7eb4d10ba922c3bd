#include "driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "config.h"
#include "file_checks.h"
#include "file_failure.h"
#include "result_file.h"
#include "run_lock.h"
#include "step_walk.h"

namespace {

const char* const kResultFile = "params.txt";
const char* const kDoneFile = "paramsdone.txt";
const char* const kUpgradeTarget = "upgradedOdb";
const char* const kUpgradedName = "upgradedOdb.odb";
const char* const kResultFileKind = "result file ";

/// A "-o" or "-c" value, with the start of its message should it name no file.
struct NamedFile {
    odb_String path;
    const char* what;
};

/// How the scan of the command line ended.
enum class Ending {
    AllRead,       // every element was scanned
    Help,          // "-h" stopped the scan
    MissingValue,  // the last element is an option that takes a value
};

/// What the command line named. The scan only collects; what it found is
/// tested afterwards, in the order of the line.
struct CommandLine {
    odb_String database;
    odb_String configuration;
    odb_String elementSet;
    bool databasePresent = false;
    bool configurationPresent = false;
    bool elementSetPresent = false;
    std::vector<NamedFile> named;  // every "-o" and "-c" value, as met
    Ending ending = Ending::AllRead;
    const char* optionWithoutValue = nullptr;
};

// The caller has written its message to standard error.
[[noreturn]] void exitWithUsage() {
    printExecutionSummary();
    std::exit(1);
}

// Options match on their first two characters: -odb, -o and -output are all
// the database option.
bool isOption(const char* element, const char* option) {
    return std::strncmp(element, option, 2) == 0;
}

// The element after an option is its value, whatever it looks like; an option
// at the end of the line has none, and guessing would run on the wrong input.
bool takeValue(int argc, char** argv, int& index, CommandLine& line, odb_String& value) {
    if (index + 1 >= argc) {
        line.ending = Ending::MissingValue;
        line.optionWithoutValue = argv[index];
        return false;
    }
    value = odb_String(argv[++index]);
    return true;
}

CommandLine scanCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int index = 0; index < argc; ++index) {
        const char* element = argv[index];
        if (isOption(element, "-o")) {
            if (!takeValue(argc, argv, index, line, line.database)) break;
            rightTrim(line.database, ".odb");
            line.named.push_back({line.database, "output database  "});
            line.databasePresent = true;
        } else if (isOption(element, "-c")) {
            if (!takeValue(argc, argv, index, line, line.configuration)) break;
            line.named.push_back({line.configuration, "configuration file "});
            line.configurationPresent = true;
        } else if (isOption(element, "-e")) {
            if (!takeValue(argc, argv, index, line, line.elementSet)) break;
            line.elementSetPresent = true;
        } else if (isOption(element, "-h")) {
            line.ending = Ending::Help;
            break;
        }
    }
    return line;
}

// Each value names an existing file, or the first that does not ends the run.
void requireNamedFilesExist(const CommandLine& line) {
    for (const NamedFile& file : line.named) {
        if (fileExists(file.path)) continue;
        std::cerr << "**ERROR** " << file.what << file.path << " does not exist\n" << std::endl;
        std::exit(1);
    }
}

// Whether the line asks for a run: a database and a configuration, no "-h"
// and no option without its value.
bool asksForRun(const CommandLine& line) {
    return line.ending == Ending::AllRead && line.databasePresent && line.configurationPresent;
}

// A line that asks for no run ends here, after the files it named up to its
// end have been tested.
[[noreturn]] void endWithoutRun(const CommandLine& line) {
    requireNamedFilesExist(line);
    if (line.ending == Ending::Help) {
        printExecutionSummary();
        std::exit(0);
    }
    if (line.ending == Ending::MissingValue)
        std::cerr << "**ERROR** option " << line.optionWithoutValue << " is not followed by a value\n";
    else if (!line.databasePresent)
        std::cerr << "**ERROR** output database name is not provided\n";
    else
        std::cerr << "**ERROR** configuration file name is not provided\n";
    exitWithUsage();
}

// A result file that can't be written must not let the run look complete.
// `error` is the system's reason.
[[noreturn]] void failResultFile(const char* name, int error, const char* failure = "written") {
    failFile(std::string(kResultFileKind) + name + " in " + workingDirectory(), failure, error);
}

// "-e" only checks that the root assembly knows the set; the walk still covers
// the whole model. An unknown set means the run can't do what was asked.
void requireElementSet(odb_Odb& odb, const odb_String& elementSet) {
    if (odb.rootAssembly().elementSets(false).isMember(elementSet)) return;
    std::cerr << "An assembly level elset " << elementSet
              << " does not exist in the output database :" << odb.name(ZMTBasStringMode(false))
              << std::endl;
    odb.close();
    std::exit(1);
}

// A file the run writes, replaces or removes must be none of its inputs, by
// identity: "-odb x.odb/../params.txt" or a link names the database under an
// output's name.
void requireNotAnInput(const char* kind, const char* output, const CommandLine& line) {
    const char* input = nullptr;
    const odb_String* name = nullptr;
    if (sameFile(output, line.database.CStr())) {
        input = "output database ";
        name = &line.database;
    } else if (sameFile(output, line.configuration.CStr())) {
        input = "configuration file ";
        name = &line.configuration;
    } else {
        return;
    }
    std::cerr << "**ERROR** " << kind << output << " would overwrite the " << input << *name
              << std::endl;
    std::exit(1);
}

// An older database is read through its upgraded copy, which stays in the
// working directory; the run only ever reads.
odb_Odb& openDatabase(const CommandLine& line) {
    odb_String name = line.database;
    if (isUpgradeRequiredForOdb(name, ZMTBasStringMode(false))) {
        requireNotAnInput("upgraded database ", kUpgradedName, line);
        upgradeOdb(name, kUpgradeTarget, ZMTBasStringMode(false));
        name = kUpgradedName;
    }
    return openOdb(name, true, false, ZMTBasStringMode(false));
}

// An earlier run's marker must not stand beside the results of a run that
// fails from here on, whatever the check that fails. One that can't be removed
// (a directory the program may not change) stops the run before "params.txt"
// is touched.
void removeDoneFile() {
    const int error = std::remove(kDoneFile) == 0 ? 0 : errno;
    struct stat info;
    if (stat(kDoneFile, &info) != 0 || !S_ISREG(info.st_mode)) return;
    failResultFile(kDoneFile, error, "removed");
}

// A line that can't be written stops the walk where it is: the file already
// ends with its last whole line, and nothing after it would get in.
void walk(odb_Odb& odb, ResultFile& results) {
    try {
        odbE_printFullOdb(odb, results.stream());
    } catch (const std::ios_base::failure&) {
        odb.close();
        failResultFile(kResultFile, results.error());
    }
}

void writeDoneFile() {
    ResultFile done(kDoneFile);
    if (done.isOpen()) {
        done.stream() << "Done\n";
        if (done.close()) return;
        // A marker without "Done" in it still looks like a finished run.
        std::remove(kDoneFile);
    }
    failResultFile(kDoneFile, done.error());
}

}  // namespace

int KVLmain(int argc, char** argv) {
    const CommandLine line = scanCommandLine(argc, argv);
    if (!asksForRun(line)) endWithoutRun(line);
    lockWorkingDirectory();
    requireNotAnInput(kResultFileKind, kDoneFile, line);
    removeDoneFile();
    requireNamedFilesExist(line);
    requireNotAnInput(kResultFileKind, kResultFile, line);
    readConfiguration(line.configuration);

    odb_Odb& odb = openDatabase(line);
    if (line.elementSetPresent) requireElementSet(odb, line.elementSet);

    ResultFile results(kResultFile);
    if (!results.isOpen()) {
        odb.close();
        failResultFile(kResultFile, results.error());
    }
    walk(odb, results);
    odb.close();
    if (!results.close()) failResultFile(kResultFile, results.error());
    writeDoneFile();
    return 0;
}

bool fileExists(const odb_String& path) {
    struct stat info;
    return stat(path.CStr(), &info) == 0;
}

void rightTrim(odb_String& name, const char* suffix) {
    int length = name.Length();
    if (name.Find(suffix) == length) name.append(suffix);
}

void printExecutionSummary() {
    static const char* const kUsage[] = {
        " Program to open an output database and extract output parameters",
        " from the database and write them to an ASCII file.",
        " Usage: kelvane quarnex -odb <odb_filename> ",
        "                                 -config <config_filename> ",
        "                                 -elset(optional) <elsetName> ",
        " Requirements:",
        " 1. -odb   : Name of the output database.",
        " 2. -config: Name of the configuration file. ",
        " 3. -elset : Name of the assembly level element set.",
        "             Search will be done only for element ",
        "             belonging to this set.",
        "             If this parameter is not provided, search ",
        "             will be performed over the entire model.",
        " 4. -help  : Print usage",
    };
    for (const char* line : kUsage) std::cout << line << "\n";
}
