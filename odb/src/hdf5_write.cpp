/*
 * Writes a database file through GroupWriter: createFile opens the root group, and each group(),
 * attribute(), dataset-like call or matrix() creates one member under the writer's path. Integers
 * and floats are stored as fixed little-endian types, and strings are stored as fixed-length UTF-8
 * built by fixedStrings. Every creation and write goes through check, which reports a system error
 * recorded in the shared WriteTrouble before any library failure. Handles are owned, so each
 * member is closed when its call returns or raises.
 */
#include "hdf5_write.h"

#include <algorithm>

#include "storage_checks.h"
#include "storage_layout.h"
#include "write_failure.h"

namespace odb_detail {

namespace {

/// Strings as the writer stores them: fixed-length UTF-8, as wide as the
/// longest, padded with NULs. Unlike variable-length strings they stay out of
/// the file's global heap, which has no checksum, so damage to a name shows up
/// as an error rather than as a wild read.
struct FixedStrings {
    // Copied from the C string type, then sized, padded and marked UTF-8; it serves as both the
    // file type and the memory type.
    DatatypeHandle type;
    // Values laid out back to back, `width` bytes each.
    std::vector<char> bytes;
};

FixedStrings fixedStrings(const std::vector<std::string>& texts) {
    // Starts at 1 so that empty strings or an empty list still give a nonzero width, which the
    // reader requires. Example: {"ab", "xyz"} gives width 3 and bytes "ab\0xyz".
    size_t width = 1;
    for (const std::string& text : texts) width = std::max(width, text.size());
    FixedStrings strings{DatatypeHandle(H5Tcopy(H5T_C_S1)),
                         std::vector<char>(texts.size() * width, '\0')};
    // On a failed copy the type stays invalid and the write that uses it fails through check.
    if (strings.type.valid()) {
        H5Tset_size(strings.type.get(), width);
        H5Tset_strpad(strings.type.get(), H5T_STR_NULLPAD);
        H5Tset_cset(strings.type.get(), H5T_CSET_UTF8);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        std::copy(texts[i].begin(), texts[i].end(), strings.bytes.begin() + i * width);
    return strings;
}

}  // namespace

// `trouble` is held by reference, so it must outlive this writer and all writers made from it.
GroupWriter::GroupWriter(const std::string& file, const WriteTrouble& trouble, GroupHandle handle,
                         std::string path)
    : file_(file), trouble_(trouble), handle_(std::move(handle)), path_(std::move(path)) {}

// The system's failure comes first: whatever the library made of it, the
// reason is the system's.
void GroupWriter::check(bool succeeded, const std::string& member) const {
    // A nonzero recorded error raises at file level with the system's error; only otherwise is the
    // member named.
    if (trouble_.error != 0) failFile(file_, kCannotBeWritten, trouble_.error);
    if (!succeeded) failMember(file_, member, kCannotBeWritten);
}

// H5Gcreate2 fails when the name already exists, so each group is created once per writer.
GroupWriter GroupWriter::group(const std::string& name) const {
    const std::string path = layout::member(path_, name);
    GroupHandle handle(
        H5Gcreate2(handle_.get(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    check(handle.valid(), path);
    return GroupWriter(file_, trouble_, std::move(handle), path);
}

// Repository members are named by their index, "0" to "n-1", as the reader expects.
GroupWriter GroupWriter::repositoryMember(int index) const { return group(std::to_string(index)); }

// A negative count means a scalar dataspace; otherwise a one-dimensional one of `count` values. A
// scalar int therefore gets size 1, and an empty vector gets size 0.
void GroupWriter::attributeOf(const std::string& name, hid_t fileType, hid_t memType, long count,
                              const void* values) const {
    const std::string member = layout::attribute(path_, name);
    const hsize_t size = count < 0 ? 1 : static_cast<hsize_t>(count);
    DataspaceHandle space(count < 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &size, nullptr));
    AttributeHandle attribute(
        H5Acreate2(handle_.get(), name.c_str(), fileType, space.get(), H5P_DEFAULT, H5P_DEFAULT));
    // With zero values there is nothing to write, so H5Awrite is skipped and the empty attribute
    // still exists with its type.
    check(space.valid() && attribute.valid() &&
              (size == 0 || H5Awrite(attribute.get(), memType, values) >= 0),
          member);
}

// Stored as a 32-bit little-endian integer whatever the native width of int.
void GroupWriter::attribute(const std::string& name, int value) const {
    attributeOf(name, H5T_STD_I32LE, H5T_NATIVE_INT, -1, &value);
}

void GroupWriter::attribute(const std::string& name, double value) const {
    attributeOf(name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, -1, &value);
}

// File and memory type are the same fixed-length type, so the bytes are stored as they are.
void GroupWriter::attribute(const std::string& name, const std::string& value) const {
    const FixedStrings text = fixedStrings({value});
    attributeOf(name, text.type.get(), text.type.get(), -1, text.bytes.data());
}

void GroupWriter::attribute(const std::string& name, const std::vector<int>& values) const {
    attributeOf(name, H5T_STD_I32LE, H5T_NATIVE_INT, static_cast<long>(values.size()),
                values.data());
}

void GroupWriter::attribute(const std::string& name, const std::vector<double>& values) const {
    attributeOf(name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, static_cast<long>(values.size()),
                values.data());
}

void GroupWriter::attribute(const std::string& name, const std::vector<std::string>& values) const {
    const FixedStrings texts = fixedStrings(values);
    attributeOf(name, texts.type.get(), texts.type.get(), static_cast<long>(values.size()),
                texts.bytes.data());
}

// Creates the dataset with the given shape and type, then writes every value in one call.
void GroupWriter::dataset(const std::string& name, const std::vector<hsize_t>& shape,
                          hid_t fileType, hid_t memType, const void* values) const {
    const std::string member = layout::member(path_, name);
    DataspaceHandle space(H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr));
    DatasetHandle dataset(H5Dcreate2(handle_.get(), name.c_str(), fileType, space.get(),
                                     H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    check(space.valid() && dataset.valid(), member);
    // The product of the extents: shape {2, 3} gives 6, and any zero extent gives 0, which skips
    // H5Dwrite.
    hsize_t count = 1;
    for (hsize_t extent : shape) count *= extent;
    check(
        count == 0 || H5Dwrite(dataset.get(), memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) >= 0,
        member);
}

void GroupWriter::ints(const std::string& name, const std::vector<int>& values) const {
    dataset(name, {values.size()}, H5T_STD_I32LE, H5T_NATIVE_INT, values.data());
}

void GroupWriter::longs(const std::string& name, const std::vector<long long>& values) const {
    dataset(name, {values.size()}, H5T_STD_I64LE, H5T_NATIVE_LLONG, values.data());
}

void GroupWriter::floats(const std::string& name, const std::vector<float>& values) const {
    dataset(name, {values.size()}, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, values.data());
}

void GroupWriter::strings(const std::string& name, const std::vector<std::string>& values) const {
    const FixedStrings texts = fixedStrings(values);
    dataset(name, {values.size()}, texts.type.get(), texts.type.get(), texts.bytes.data());
}

// `values` holds rows × columns floats, row after row.
void GroupWriter::matrix(const std::string& name, int rows, int columns,
                         const float* values) const {
    dataset(name, {static_cast<hsize_t>(rows), static_cast<hsize_t>(columns)}, H5T_IEEE_F32LE,
            H5T_NATIVE_FLOAT, values);
}

void GroupWriter::matrix(const std::string& name, int rows, int columns,
                         const double* values) const {
    dataset(name, {static_cast<hsize_t>(rows), static_cast<hsize_t>(columns)}, H5T_IEEE_F64LE,
            H5T_NATIVE_DOUBLE, values);
}

// `path` is what the library creates, while `shownName` appears in every message and becomes the
// file name of all writers made from this one. H5F_ACC_TRUNC empties any existing file of that
// name.
GroupWriter createFile(const std::string& path, int fd, const std::string& shownName,
                       WriteTrouble& trouble, FileHandle& file) {
    PropertyListHandle access = descriptorAccess(fd, trouble);
    // Failing to get the access list has no system error to give, hence 0.
    if (!access.valid()) failFile(shownName, kCannotBeCreated, 0);
    // Groups of the newer kinds keep their few links in their own header: a
    // fraction of the size and time of the oldest layout, for a database of
    // many small groups.
    H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_LATEST);
    file = FileHandle(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()));
    if (!file.valid()) failFile(shownName, kCannotBeCreated, trouble.error);
    GroupHandle root(H5Gopen2(file.get(), "/", H5P_DEFAULT));
    if (!root.valid()) failFile(shownName, kCannotBeWritten, trouble.error);
    return GroupWriter(shownName, trouble, std::move(root), "/");
}

}  // namespace odb_detail
