#ifndef ODB_STORAGE_H
#define ODB_STORAGE_H

// The boundary between the API's objects and the file: the storage side reads
// a database's structure at open and its arrays on demand, and writes files.
// No HDF5 type appears here.

#include <memory>
#include <string>
#include <vector>

#include "odb_Writer.h"
#include "raw_vector.h"

namespace odb_detail {

/// A block as known from the open: its layout, and its type and labels
/// resolved against the field output's.
struct BlockInfo : odbw::BlockLayout {
    int type = 2;                              // the field output's when the file has none
    std::vector<std::string> componentLabels;  // resolved likewise
    bool hasElementLabels = false;             // then also one integration point per row
    bool hasNodeLabels = false;
};

/// A block's arrays, checked against its BlockInfo: data (single precision) or
/// dataDouble holds length × width values, each label array length values or
/// none as the flags say. A read fills them whole, so they are not zeroed first.
struct BlockArrays {
    RawVector<float> data;
    RawVector<double> dataDouble;
    RawVector<int> elementLabels;
    RawVector<int> integrationPoints;
    RawVector<int> nodeLabels;
};

/// The arrays of a block a read may be limited to, as bits: the values (data
/// or dataDouble, as the precision says) and each kind of label.
enum ArrayKind : unsigned {
    kValues = 1,
    kElementLabels = 2,
    kIntegrationPoints = 4,
    kNodeLabels = 8,
    kEveryArray = 15,
};

struct FieldInfo {
    std::string name;
    std::string description;
    int type = 2;
    std::vector<std::string> componentLabels;
    std::vector<int> validInvariants;
    bool isComplex = false;
    std::vector<int> locations;
    std::vector<BlockInfo> blocks;
};

struct FrameInfo {
    std::string description;
    int incrementNumber = 0;
    std::vector<FieldInfo> fieldOutputs;
};

struct HistoryRegionInfo {
    std::string name;
    std::string description;
    odbw::HistoryPoint point;
    std::vector<std::string> outputNames;  // samples are read on demand
};

struct StepInfo {
    std::string name;
    double mass = -1.0;
    std::vector<double> massCenter;
    std::vector<double> inertiaAboutCenter;
    std::vector<double> inertiaAboutOrigin;
    std::vector<HistoryRegionInfo> historyRegions;
    std::vector<FrameInfo> frames;
};

/// Sets carry no arrays worth deferring, so the model comes whole.
struct DatabaseInfo {
    std::string name;
    odbw::Assembly assembly;
    std::vector<odbw::Part> parts;
    std::vector<StepInfo> steps;
};

/// One open database file. Every failure raises odb_Exception with a message
/// that names the file and the member.
class StorageFile {
public:
    virtual ~StorageFile() = default;
    virtual const std::string& path() const = 0;
    virtual const DatabaseInfo& structure() const = 0;
    /// The arrays `kinds` (ArrayKind bits) of every block of field output
    /// `field` of frame `frame` of step `step` (indices into structure()), one
    /// BlockArrays per block; the arrays of other kinds are left empty.
    virtual std::vector<BlockArrays> readField(int step, int frame, int field,
                                               unsigned kinds = kEveryArray) const = 0;
    /// The samples of history output `output` of region `region` of step `step`.
    virtual std::vector<std::vector<float>> readHistory(int step, int region, int output) const = 0;
};

/// The format version of the file at `path`; raises for a file that is not a
/// database of this layer (not HDF5, no version, an unknown version).
int storageVersion(const std::string& path);
/// Opens a database of the current version read-only and reads its structure;
/// an older version raises an exception that tells the user to upgrade.
std::unique_ptr<StorageFile> openStorage(const std::string& path);
/// Writes the database at `source` (older or current version) to `target` in
/// the current version. A target that is the source (by file identity) is
/// refused before anything is written.
void upgradeStorage(const std::string& source, const std::string& target);

}  // namespace odb_detail

#endif
