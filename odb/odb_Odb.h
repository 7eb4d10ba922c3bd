#ifndef ODB_ODB_H
#define ODB_ODB_H

#include <memory>

#include "odb_Exception.h"
#include "odb_Model.h"
#include "odb_Step.h"
#include "odb_String.h"

namespace odb_detail {
struct OdbData;
}

/// An open database. The API owns it from openOdb until the API is finished;
/// the program holds it by reference.
class odb_Odb {
public:
    explicit odb_Odb(std::unique_ptr<odb_detail::OdbData> data);
    ~odb_Odb();
    odb_Odb(const odb_Odb&) = delete;
    odb_Odb& operator=(const odb_Odb&) = delete;

    /// The database's name as stored in the file.
    odb_String name(ZMTBasStringMode mode = ZMTBasStringMode(false)) const;
    /// Releases the file; nothing may be read through this database afterwards.
    void close();
    odb_Assembly& rootAssembly();
    odb_PartRepository& parts();
    odb_StepRepository& steps();

private:
    std::unique_ptr<odb_detail::OdbData> data_;
};

/// Starts the API; every other call needs it started. Also tunes the GNU C
/// library's allocator for the whole process: one heap for every thread, and
/// released memory kept for reuse rather than given back to the system.
void odb_initializeAPI();
/// Ends the API and releases every database it opened.
void odb_finalizeAPI();
/// Start and end of the base library that builds for older releases start
/// around the API.
void ZMTStsStdB_initialize(int active);
void ZMTStsStdB_finalize(int active);

/// Opens the database at `path`; `readOnly` true leaves the file unchanged
/// byte for byte. Raises odb_Exception for a file that is not a database of
/// the current version, naming the file and what is wrong.
odb_Odb& openOdb(const odb_String& path, bool readOnly = true, bool internalSets = false,
                 ZMTBasStringMode mode = ZMTBasStringMode(false));
/// Whether the database at `path` is of the older version.
bool isUpgradeRequiredForOdb(const odb_String& path,
                             ZMTBasStringMode mode = ZMTBasStringMode(false));
/// Writes the database at `source` in the current version to `target`, with
/// ".odb" appended, in the working directory when `target` has no directory.
void upgradeOdb(const odb_String& source, const odb_String& target,
                ZMTBasStringMode mode = ZMTBasStringMode(false));

#endif
