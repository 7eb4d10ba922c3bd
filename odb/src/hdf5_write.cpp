#include "hdf5_write.h"

#include "odb_Exception.h"
#include "storage_checks.h"
#include "storage_layout.h"

namespace odb_detail {

namespace {

/// Variable-length UTF-8 strings, the type string members are written with.
DatatypeHandle stringType() {
    DatatypeHandle type(H5Tcopy(H5T_C_S1));
    if (type.valid()) {
        H5Tset_size(type.get(), H5T_VARIABLE);
        H5Tset_cset(type.get(), H5T_CSET_UTF8);
    }
    return type;
}

std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> result;
    result.reserve(texts.size());
    for (const std::string& text : texts) result.push_back(text.c_str());
    return result;
}

}  // namespace

GroupWriter::GroupWriter(const std::string& file, GroupHandle handle, std::string path)
    : file_(file), handle_(std::move(handle)), path_(std::move(path)) {}

void GroupWriter::fail(const std::string& member) const {
    failMember(file_, member, "cannot be written");
}

GroupWriter GroupWriter::group(const std::string& name) const {
    const std::string path = layout::member(path_, name);
    GroupHandle handle(
        H5Gcreate2(handle_.get(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    if (!handle.valid()) fail(path);
    return GroupWriter(file_, std::move(handle), path);
}

GroupWriter GroupWriter::repositoryMember(int index) const {
    return group(std::to_string(index));
}

void GroupWriter::attributeOf(const std::string& name, hid_t fileType, hid_t memType,
                              long count, const void* values) const {
    const std::string member = layout::attribute(path_, name);
    const hsize_t size = count < 0 ? 1 : static_cast<hsize_t>(count);
    DataspaceHandle space(count < 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &size, nullptr));
    AttributeHandle attribute(
        H5Acreate2(handle_.get(), name.c_str(), fileType, space.get(), H5P_DEFAULT, H5P_DEFAULT));
    if (!space.valid() || !attribute.valid() ||
        (size > 0 && H5Awrite(attribute.get(), memType, values) < 0))
        fail(member);
}

void GroupWriter::attribute(const std::string& name, int value) const {
    attributeOf(name, H5T_STD_I32LE, H5T_NATIVE_INT, -1, &value);
}

void GroupWriter::attribute(const std::string& name, double value) const {
    attributeOf(name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, -1, &value);
}

void GroupWriter::attribute(const std::string& name, const std::string& value) const {
    const DatatypeHandle type = stringType();
    const char* text = value.c_str();
    attributeOf(name, type.get(), type.get(), -1, &text);
}

void GroupWriter::attribute(const std::string& name, const std::vector<int>& values) const {
    attributeOf(name, H5T_STD_I32LE, H5T_NATIVE_INT, static_cast<long>(values.size()),
                values.data());
}

void GroupWriter::attribute(const std::string& name, const std::vector<double>& values) const {
    attributeOf(name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, static_cast<long>(values.size()),
                values.data());
}

void GroupWriter::attribute(const std::string& name,
                            const std::vector<std::string>& values) const {
    const DatatypeHandle type = stringType();
    const std::vector<const char*> texts = pointers(values);
    attributeOf(name, type.get(), type.get(), static_cast<long>(texts.size()), texts.data());
}

void GroupWriter::dataset(const std::string& name, const std::vector<hsize_t>& shape,
                          hid_t fileType, hid_t memType, const void* values) const {
    const std::string member = layout::member(path_, name);
    DataspaceHandle space(H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr));
    DatasetHandle dataset(H5Dcreate2(handle_.get(), name.c_str(), fileType, space.get(),
                                     H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    if (!space.valid() || !dataset.valid()) fail(member);
    hsize_t count = 1;
    for (hsize_t extent : shape) count *= extent;
    const PropertyListHandle transfer =
        H5Tget_class(memType) == H5T_STRING ? stringTransfer(count) : PropertyListHandle();
    if (count > 0 && H5Dwrite(dataset.get(), memType, H5S_ALL, H5S_ALL,
                              transfer.valid() ? transfer.get() : H5P_DEFAULT, values) < 0)
        fail(member);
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
    const DatatypeHandle type = stringType();
    const std::vector<const char*> texts = pointers(values);
    dataset(name, {values.size()}, type.get(), type.get(), texts.data());
}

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

GroupWriter createFile(const std::string& path, const std::string& shownName, FileHandle& file) {
    quietHdf5();
    PropertyListHandle access(H5Pcreate(H5P_FILE_ACCESS));
    // Groups of the newer kinds keep their few links in their own header: a
    // fraction of the size and time of the oldest layout, for a database of
    // many small groups.
    if (access.valid()) H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_LATEST);
    file = FileHandle(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()));
    if (!file.valid()) throw odb_Exception(odb_String(shownName + ": cannot be created"));
    GroupHandle root(H5Gopen2(file.get(), "/", H5P_DEFAULT));
    if (!root.valid()) throw odb_Exception(odb_String(shownName + ": cannot be written"));
    return GroupWriter(shownName, std::move(root), "/");
}

}  // namespace odb_detail
