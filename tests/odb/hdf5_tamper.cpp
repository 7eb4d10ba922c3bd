#include "hdf5_tamper.h"

#include <gtest/gtest.h>

#include "hdf5_handles.h"

using odb_detail::AttributeHandle;
using odb_detail::DatasetHandle;
using odb_detail::DataspaceHandle;
using odb_detail::DatatypeHandle;
using odb_detail::GroupHandle;

namespace {

DatatypeHandle variableString() {
    DatatypeHandle type(H5Tcopy(H5T_C_S1));
    H5Tset_size(type.get(), H5T_VARIABLE);
    H5Tset_cset(type.get(), H5T_CSET_UTF8);
    return type;
}

}  // namespace

Hdf5Tamper::Hdf5Tamper(const std::string& path) {
    odb_detail::quietHdf5();
    file_ = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    EXPECT_GE(file_, 0) << "cannot open " << path << " for changes";
}

Hdf5Tamper::~Hdf5Tamper() {
    if (file_ >= 0) {
        EXPECT_GE(H5Fclose(file_), 0);
    }
}

void Hdf5Tamper::clear(const std::string& path) {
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

void Hdf5Tamper::setAttribute(const std::string& path, const std::string& name, hid_t type,
                              double value) {
    if (H5Aexists_by_name(file_, path.c_str(), name.c_str(), H5P_DEFAULT) > 0)
        removeAttribute(path, name);
    DataspaceHandle space(H5Screate(H5S_SCALAR));
    AttributeHandle attribute(H5Acreate_by_name(file_, path.c_str(), name.c_str(), type,
                                                space.get(), H5P_DEFAULT, H5P_DEFAULT,
                                                H5P_DEFAULT));
    EXPECT_GE(H5Awrite(attribute.get(), H5T_NATIVE_DOUBLE, &value), 0) << path << "@" << name;
}

void Hdf5Tamper::setAttribute(const std::string& path, const std::string& name,
                              const std::string& value) {
    writeStrings(path, name, {value}, H5Screate(H5S_SCALAR));
}

void Hdf5Tamper::setAttribute(const std::string& path, const std::string& name,
                              const std::vector<std::string>& values) {
    const hsize_t size = values.size();
    writeStrings(path, name, values, H5Screate_simple(1, &size, nullptr));
}

void Hdf5Tamper::writeStrings(const std::string& path, const std::string& name,
                              const std::vector<std::string>& values, hid_t space) {
    DataspaceHandle owned(space);
    if (H5Aexists_by_name(file_, path.c_str(), name.c_str(), H5P_DEFAULT) > 0)
        removeAttribute(path, name);
    const DatatypeHandle type = variableString();
    AttributeHandle attribute(H5Acreate_by_name(file_, path.c_str(), name.c_str(), type.get(),
                                                space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    std::vector<const char*> texts;
    for (const std::string& value : values) texts.push_back(value.c_str());
    EXPECT_GE(H5Awrite(attribute.get(), type.get(), texts.data()), 0) << path << "@" << name;
}

void Hdf5Tamper::setDataset(const std::string& path, hid_t type, const std::vector<hsize_t>& shape,
                            const std::vector<double>& values) {
    clear(path);
    DataspaceHandle space(H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr));
    DatasetHandle dataset(H5Dcreate2(file_, path.c_str(), type, space.get(), H5P_DEFAULT,
                                     H5P_DEFAULT, H5P_DEFAULT));
    ASSERT_TRUE(dataset.valid()) << path;
    if (!values.empty()) {
        EXPECT_GE(H5Dwrite(dataset.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                           values.data()),
                  0)
            << path;
    }
}

void Hdf5Tamper::setStrings(const std::string& path, const std::vector<std::string>& values) {
    clear(path);
    const DatatypeHandle type = variableString();
    const hsize_t size = values.size();
    DataspaceHandle space(H5Screate_simple(1, &size, nullptr));
    DatasetHandle dataset(H5Dcreate2(file_, path.c_str(), type.get(), space.get(), H5P_DEFAULT,
                                     H5P_DEFAULT, H5P_DEFAULT));
    ASSERT_TRUE(dataset.valid()) << path;
    std::vector<const char*> texts;
    for (const std::string& value : values) texts.push_back(value.c_str());
    if (!texts.empty()) {
        EXPECT_GE(H5Dwrite(dataset.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()),
                  0)
            << path;
    }
}

void Hdf5Tamper::setGroup(const std::string& path) {
    clear(path);
    GroupHandle group(H5Gcreate2(file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    EXPECT_TRUE(group.valid()) << path;
}

void Hdf5Tamper::setSoftLink(const std::string& path, const std::string& target) {
    clear(path);
    EXPECT_GE(H5Lcreate_soft(target.c_str(), file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT), 0)
        << path;
}
