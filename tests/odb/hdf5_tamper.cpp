/*
 * Rewrites single objects inside an existing HDF5 file opened read-write: it can remove links or
 * attributes, or put a new attribute, numeric dataset, specially stored dataset, string dataset,
 * group or soft link at a path. Every setter first deletes whatever is already at its target,
 * through clear or an attribute-existence check, so one call both creates and replaces. Failures
 * are reported through gtest expectations rather than return values, so a test keeps going with
 * its other changes. String values reach the file through stringValues, which builds the memory
 * layout and its matching datatype together. The destructor closes the file.
 */
#include "hdf5_tamper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hdf5_handles.h"

using odb_detail::AttributeHandle;
using odb_detail::DatasetHandle;
using odb_detail::DataspaceHandle;
using odb_detail::DatatypeHandle;
using odb_detail::GroupHandle;

namespace {

/// Strings laid out in memory for one write, with the type that stores them.
struct StringValues {
    // A UTF-8 C-string type, either fixed width or variable length, matching whichever buffer
    // below is filled.
    DatatypeHandle type;
    std::vector<char> fixed;            // fixed-length: the strings padded with NULs
    // These point into the caller's strings, so a StringValues must not outlive the vector it was
    // built from.
    std::vector<const char*> pointers;  // variable-length: one pointer per string
    // pointers is non-empty only for variable-length storage with at least one string; in every
    // other case the fixed buffer is handed over.
    const void* data() const {
        return pointers.empty() ? static_cast<const void*>(fixed.data()) : pointers.data();
    }
};

// Example: {"ab", "xyz"} stored fixed-length gets width 3 and the 6-byte buffer "ab\0xyz". The
// width starts at 1, so an empty list or a list of empty strings still gets a one-byte size.
StringValues stringValues(const std::vector<std::string>& texts, StringStorage storage) {
    StringValues values{DatatypeHandle(H5Tcopy(H5T_C_S1)), {}, {}};
    H5Tset_cset(values.type.get(), H5T_CSET_UTF8);
    if (storage == StringStorage::variableLength) {
        H5Tset_size(values.type.get(), H5T_VARIABLE);
        for (const std::string& text : texts) values.pointers.push_back(text.c_str());
        return values;
    }
    size_t width = 1;
    for (const std::string& text : texts) width = std::max(width, text.size());
    H5Tset_size(values.type.get(), width);
    // Shorter strings are padded with NULs, and a string as long as the width is stored with no
    // terminator at all, like "xyz" above.
    H5Tset_strpad(values.type.get(), H5T_STR_NULLPAD);
    values.fixed.resize(texts.size() * width, '\0');
    for (size_t i = 0; i < texts.size(); ++i)
        std::copy(texts[i].begin(), texts[i].end(), values.fixed.begin() + i * width);
    return values;
}

}  // namespace

Hdf5Tamper::Hdf5Tamper(const std::string& path) {
    odb_detail::quietHdf5();
    // On failure file_ is negative; the destructor skips closing it, but every other method would
    // pass it on to HDF5 and fail its expectations.
    file_ = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    EXPECT_GE(file_, 0) << "cannot open " << path << " for changes";
}

Hdf5Tamper::~Hdf5Tamper() {
    if (file_ >= 0) {
        EXPECT_GE(H5Fclose(file_), 0);
    }
}

void Hdf5Tamper::clear(const std::string& path) {
    // Unlike remove, a path that does not exist is not an error here; this lets the setters create
    // objects as well as replace them.
    if (H5Lexists(file_, path.c_str(), H5P_DEFAULT) > 0) {
        EXPECT_GE(H5Ldelete(file_, path.c_str(), H5P_DEFAULT), 0) << path;
    }
}

void Hdf5Tamper::remove(const std::string& path) {
    EXPECT_GE(H5Ldelete(file_, path.c_str(), H5P_DEFAULT), 0) << path;
}

void Hdf5Tamper::removeAttribute(const std::string& path, const std::string& name) {
    EXPECT_GE(H5Adelete_by_name(file_, path.c_str(), name.c_str(), H5P_DEFAULT), 0)
        << path << "@" << name;
}

// The value is given to the library as a native double and converted to `type` when written.
void Hdf5Tamper::setAttribute(const std::string& path, const std::string& name, hid_t type,
                              double value) {
    // An existing attribute is deleted first, because creating an attribute under a name already
    // in use fails.
    if (H5Aexists_by_name(file_, path.c_str(), name.c_str(), H5P_DEFAULT) > 0)
        removeAttribute(path, name);
    DataspaceHandle space(H5Screate(H5S_SCALAR));
    AttributeHandle attribute(H5Acreate_by_name(file_, path.c_str(), name.c_str(), type,
                                                space.get(), H5P_DEFAULT, H5P_DEFAULT,
                                                H5P_DEFAULT));
    EXPECT_GE(H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &value), 0) << path << "@" << name;
}

void Hdf5Tamper::setAttribute(const std::string& path, const std::string& name,
                              const std::string& value, StringStorage storage) {
    // One string becomes a scalar attribute, where the list overload gives a one-dimensional
    // attribute of values.size() entries. writeStrings takes ownership of the dataspace in both
    // cases.
    writeStrings(path, name, {value}, storage, H5Screate(H5S_SCALAR));
}

void Hdf5Tamper::setAttribute(const std::string& path, const std::string& name,
                              const std::vector<std::string>& values, StringStorage storage) {
    const hsize_t size = values.size();
    writeStrings(path, name, values, storage, H5Screate_simple(1, &size, nullptr));
}

void Hdf5Tamper::writeStrings(const std::string& path, const std::string& name,
                              const std::vector<std::string>& values, StringStorage storage,
                              hid_t space) {
    // Taking ownership here means the dataspace is closed on every path out of this function,
    // including a failed create.
    DataspaceHandle owned(space);
    if (H5Aexists_by_name(file_, path.c_str(), name.c_str(), H5P_DEFAULT) > 0)
        removeAttribute(path, name);
    const StringValues strings = stringValues(values, storage);
    AttributeHandle attribute(H5Acreate_by_name(file_, path.c_str(), name.c_str(),
                                                strings.type.get(), space, H5P_DEFAULT, H5P_DEFAULT,
                                                H5P_DEFAULT));
    EXPECT_GE(H5Awrite(attribute.get(), strings.type.get(), strings.data()), 0)
        << path << "@" << name;
}

// The rank of the dataset is the number of entries in `shape`. A failed create ends the function
// through ASSERT_TRUE. With no values, the dataset is created but never written.
void Hdf5Tamper::setDataset(const std::string& path, hid_t type, const std::vector<hsize_t>& shape,
                            const std::vector<double>& values) {
    clear(path);
    DataspaceHandle space(H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr));
    DatasetHandle dataset(
        H5Dcreate2(file_, path.c_str(), type, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    ASSERT_TRUE(dataset.valid()) << path;
    if (!values.empty()) {
        EXPECT_GE(H5Dwrite(dataset.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                           values.data()),
                  0)
            << path;
    }
}

// Only chunked storage gets values written, and every element of it is set to 1. External storage
// reads `source` as a file from byte 0 with no size limit. Virtual storage maps the whole space
// from dataset `source` in this same file ("."). Unwritten storage sets late allocation and writes
// nothing, so no space is ever allocated.
void Hdf5Tamper::setStoredDataset(const std::string& path, const std::vector<hsize_t>& shape,
                                  DatasetStorage storage, const std::string& source) {
    clear(path);
    const int rank = static_cast<int>(shape.size());
    DataspaceHandle space(H5Screate_simple(rank, shape.data(), nullptr));
    odb_detail::PropertyListHandle creation(H5Pcreate(H5P_DATASET_CREATE));
    switch (storage) {
        case DatasetStorage::chunked:
            // The chunk has the dataset's own dimensions, so the data is held in a single chunk.
            EXPECT_GE(H5Pset_chunk(creation.get(), rank, shape.data()), 0);
            break;
        case DatasetStorage::external:
            EXPECT_GE(H5Pset_external(creation.get(), source.c_str(), 0, H5F_UNLIMITED), 0);
            break;
        case DatasetStorage::virtual_:
            EXPECT_GE(H5Pset_virtual(creation.get(), space.get(), ".", source.c_str(), space.get()),
                      0);
            break;
        case DatasetStorage::unwritten:
            EXPECT_GE(H5Pset_alloc_time(creation.get(), H5D_ALLOC_TIME_LATE), 0);
            break;
    }
    DatasetHandle dataset(H5Dcreate2(file_, path.c_str(), H5T_STD_I32LE, space.get(), H5P_DEFAULT,
                                     creation.get(), H5P_DEFAULT));
    ASSERT_TRUE(dataset.valid()) << path;
    if (storage == DatasetStorage::chunked) {
        hssize_t count = H5Sget_simple_extent_npoints(space.get());
        const std::vector<int> values(static_cast<size_t>(count), 1);
        EXPECT_GE(
            H5Dwrite(dataset.get(), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()),
            0)
            << path;
    }
}

// The dataset has values.size() entries. With an empty list it is created with length zero and not
// written.
void Hdf5Tamper::setStrings(const std::string& path, const std::vector<std::string>& values,
                            StringStorage storage) {
    clear(path);
    const StringValues strings = stringValues(values, storage);
    const hsize_t size = values.size();
    DataspaceHandle space(H5Screate_simple(1, &size, nullptr));
    DatasetHandle dataset(H5Dcreate2(file_, path.c_str(), strings.type.get(), space.get(),
                                     H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    ASSERT_TRUE(dataset.valid()) << path;
    if (!values.empty()) {
        EXPECT_GE(H5Dwrite(dataset.get(), strings.type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT,
                           strings.data()),
                  0)
            << path;
    }
}

void Hdf5Tamper::setGroup(const std::string& path) {
    clear(path);
    GroupHandle group(H5Gcreate2(file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    EXPECT_TRUE(group.valid()) << path;
}

// The soft link's target is not checked, so a link pointing at nothing can be made on purpose.
void Hdf5Tamper::setSoftLink(const std::string& path, const std::string& target) {
    clear(path);
    EXPECT_GE(H5Lcreate_soft(target.c_str(), file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT), 0)
        << path;
}
