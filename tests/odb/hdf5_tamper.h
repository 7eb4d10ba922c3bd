#ifndef TESTS_ODB_HDF5_TAMPER_H
#define TESTS_ODB_HDF5_TAMPER_H

// Breaks a written database file on purpose, through the HDF5 library, so the
// tests can show what the reader says about each kind of damage.

#include <hdf5.h>

#include <string>
#include <vector>

/// How a string member is stored: fixed-length, as this project's writer does,
/// or variable-length, in the file's global heap, as other writers may.
enum class StringStorage { fixedLength, variableLength };

/// How a dataset made by setStoredDataset keeps its values: anywhere but in
/// one piece inside the file, or not at all.
enum class DatasetStorage {
    chunked,    // in chunks, each one filled
    external,   // in the file named by the source, from its first byte
    virtual_,   // mapped from the source, a dataset of this file
    unwritten,  // declared, its space never allocated
};

/// A database file opened for changes; the changes are on disk once it goes.
/// Every failed change fails the test.
class Hdf5Tamper {
public:
    explicit Hdf5Tamper(const std::string& path);
    ~Hdf5Tamper();
    Hdf5Tamper(const Hdf5Tamper&) = delete;
    Hdf5Tamper& operator=(const Hdf5Tamper&) = delete;

    /// Removes the group or dataset at `path`.
    void remove(const std::string& path);
    /// Removes attribute `name` of the object at `path`.
    void removeAttribute(const std::string& path, const std::string& name);
    /// Sets attribute `name` of the object at `path` to one value stored as `type`.
    void setAttribute(const std::string& path, const std::string& name, hid_t type, double value);
    /// Sets attribute `name` of the object at `path` to one string.
    void setAttribute(const std::string& path, const std::string& name, const std::string& value,
                      StringStorage storage = StringStorage::fixedLength);
    /// Sets attribute `name` of the object at `path` to a list of strings.
    void setAttribute(const std::string& path, const std::string& name,
                      const std::vector<std::string>& values,
                      StringStorage storage = StringStorage::fixedLength);
    /// Replaces the dataset at `path` (or makes it) with `values` stored as
    /// `type` in `shape`.
    void setDataset(const std::string& path, hid_t type, const std::vector<hsize_t>& shape,
                    const std::vector<double>& values);
    /// Replaces the dataset at `path` (or makes it) with one of `shape` and
    /// 32-bit integers, kept as `storage` says; `source` names the file or
    /// the dataset the values come from.
    void setStoredDataset(const std::string& path, const std::vector<hsize_t>& shape,
                          DatasetStorage storage, const std::string& source = "");
    /// Replaces the dataset at `path` (or makes it) with strings.
    void setStrings(const std::string& path, const std::vector<std::string>& values,
                    StringStorage storage = StringStorage::fixedLength);
    /// Puts an empty group at `path`, in place of whatever was there.
    void setGroup(const std::string& path);
    /// Puts a soft link at `path` to `target`, in place of whatever was there.
    void setSoftLink(const std::string& path, const std::string& target);

private:
    void clear(const std::string& path);
    void writeStrings(const std::string& path, const std::string& name,
                      const std::vector<std::string>& values, StringStorage storage, hid_t space);
    hid_t file_;
};

#endif
