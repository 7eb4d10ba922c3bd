#ifndef ODB_HDF5_READ_H
#define ODB_HDF5_READ_H

// Typed reading of a database file's groups, attributes and datasets. Every
// read checks the member's type and shape, reads a whole dataset in one call,
// and raises odb_Exception naming the file and the member when the file is
// not as the format says. A list without values may be of any type. Strings
// must be fixed-length: variable-length ones are refused before any is read.

#include <string>
#include <vector>

#include "hdf5_handles.h"
#include "raw_vector.h"

namespace odb_detail {

/// The shape of a dataset: its extent in each dimension.
using Shape = std::vector<hsize_t>;

/// One open group of a file being read, with its path for messages.
class GroupReader {
public:
    GroupReader(const std::string& file, GroupHandle handle, std::string path);

    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }

    /// Member group `name`; raises when it is missing or is something else.
    GroupReader group(const std::string& name) const;
    /// Whether member `name` (group or dataset) exists.
    bool has(const std::string& name) const;
    /// The number of members of this repository group, whose members must be
    /// named "0" to "n-1".
    int repositorySize() const;
    /// Member `index` of this repository group.
    GroupReader repositoryMember(int index) const;
    /// The name of member `index` of this repository group; raises, naming a
    /// member that is not named "0" to "n-1", when the group holds none of
    /// that name.
    std::string repositoryName(int index) const;

    /// Whether attribute `name` exists.
    bool hasAttribute(const std::string& name) const;
    /// Attribute `name`: one integer (any integer or enumeration type) within
    /// the range of int.
    int intAttribute(const std::string& name) const;
    /// Attribute `name`: one number of any integer or floating type.
    double realAttribute(const std::string& name) const;
    /// Attribute `name`: one fixed-length string.
    std::string stringAttribute(const std::string& name) const;
    /// Attribute `name`: a list (one dimension, or one value) of integers within
    /// the range of int.
    std::vector<int> intsAttribute(const std::string& name) const;
    /// Attribute `name`: a list of numbers of any integer or floating type.
    std::vector<double> realsAttribute(const std::string& name) const;
    /// Attribute `name`: a list of fixed-length strings.
    std::vector<std::string> stringsAttribute(const std::string& name) const;

    /// One-dimensional dataset `name` of integers within the range of int.
    std::vector<int> ints(const std::string& name) const;
    /// The same into `values`, which is not zeroed before the read fills it.
    void ints(const std::string& name, RawVector<int>& values) const;
    /// One-dimensional dataset `name` of integers, as 64 bits.
    std::vector<long long> longs(const std::string& name) const;
    /// One-dimensional dataset `name` of floating values, rounded to single precision.
    std::vector<float> floats(const std::string& name) const;
    /// One-dimensional dataset `name` of fixed-length strings.
    std::vector<std::string> strings(const std::string& name) const;
    /// Dataset `name` of 32-bit floating values, of any shape, read whole
    /// into `values` (not zeroed first); gives its shape.
    Shape singleData(const std::string& name, RawVector<float>& values) const;
    /// Dataset `name` of 64-bit floating values, of any shape, read whole
    /// into `values` (not zeroed first); gives its shape.
    Shape doubleData(const std::string& name, RawVector<double>& values) const;

private:
    /// The handle of a member after checking it exists and lies in this file.
    hid_t openMember(const std::string& name, hid_t (*open)(hid_t, const char*, hid_t),
                     const char* kind) const;
    [[noreturn]] void fail(const std::string& member, const std::string& problem) const;

    std::string file_;
    GroupHandle handle_;
    std::string path_;
};

/// Opens `path` read-only and gives its root group; raises when the file is
/// missing, a directory, not HDF5, or damaged.
GroupReader openReadOnly(const std::string& path, FileHandle& file);

}  // namespace odb_detail

#endif
