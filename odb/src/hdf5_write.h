#ifndef ODB_HDF5_WRITE_H
#define ODB_HDF5_WRITE_H

// Typed writing of a database file's groups, attributes and datasets, each
// dataset in one call. A failure raises odb_Exception naming the file and the
// member, or, where the system failed to write (no space left, say), the
// file, its directory and the system's reason.

#include <string>
#include <vector>

#include "descriptor_driver.h"
#include "hdf5_handles.h"

namespace odb_detail {

/// One group of a file being written, with its path for messages.
class GroupWriter {
public:
    GroupWriter(const std::string& file, const WriteTrouble& trouble, GroupHandle handle,
                std::string path);

    const std::string& path() const { return path_; }

    /// Creates member group `name`.
    GroupWriter group(const std::string& name) const;
    /// Creates member `index` of this repository group (named "0", "1", ...).
    GroupWriter repositoryMember(int index) const;

    /// Attribute `name`: one 32-bit integer.
    void attribute(const std::string& name, int value) const;
    /// Attribute `name`: one 64-bit floating value.
    void attribute(const std::string& name, double value) const;
    /// Attribute `name`: one UTF-8 string.
    void attribute(const std::string& name, const std::string& value) const;
    /// Attribute `name`: a list (one dimension) of 32-bit integers, 64-bit
    /// floating values, UTF-8 strings.
    void attribute(const std::string& name, const std::vector<int>& values) const;
    void attribute(const std::string& name, const std::vector<double>& values) const;
    void attribute(const std::string& name, const std::vector<std::string>& values) const;

    /// One-dimensional datasets of 32-bit integers, 64-bit integers, 32-bit
    /// floating values, UTF-8 strings.
    void ints(const std::string& name, const std::vector<int>& values) const;
    void longs(const std::string& name, const std::vector<long long>& values) const;
    void floats(const std::string& name, const std::vector<float>& values) const;
    void strings(const std::string& name, const std::vector<std::string>& values) const;
    /// Two-dimensional dataset `name` of `rows` x `columns` values, row after row.
    void matrix(const std::string& name, int rows, int columns, const float* values) const;
    void matrix(const std::string& name, int rows, int columns, const double* values) const;

private:
    void dataset(const std::string& name, const std::vector<hsize_t>& shape, hid_t fileType,
                 hid_t memType, const void* values) const;
    /// Attribute `name` of `count` values, or of one when `count` is negative.
    void attributeOf(const std::string& name, hid_t fileType, hid_t memType, long count,
                     const void* values) const;
    /// Raises unless the calls for `member` succeeded (`succeeded`) and
    /// every write so far reached the file.
    void check(bool succeeded, const std::string& member) const;

    std::string file_;
    const WriteTrouble& trouble_;
    GroupHandle handle_;
    std::string path_;
};

/// Creates a database file in the empty file open as `fd` (named `path`) and
/// gives its root group; messages call the file `shownName`. Failed writes
/// are kept in `trouble`, which must outlive `file`.
GroupWriter createFile(const std::string& path, int fd, const std::string& shownName,
                       WriteTrouble& trouble, FileHandle& file);

}  // namespace odb_detail

#endif
