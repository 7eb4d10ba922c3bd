#include "metadata_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <set>
#include <vector>

#include "hdf5_read.h"
#include "odb_Exception.h"
#include "storage_checks.h"
#include "storage_layout.h"

namespace odb_detail {

namespace {

const char* kUnreadable = "cannot be read (the file is damaged)";
const char* kInvalidType = "damaged: its type is not valid";
const char* kOnlyStoredHere =
    "; only contiguous and compact datasets, stored in the database file itself, are read";

/// The names of a group's links, no more than the group says it holds.
struct Names {
    hsize_t limit;
    const Heartbeat& heartbeat;
    std::vector<std::string> found;
};

herr_t collectLink(hid_t, const char* name, const H5L_info_t*, void* data) {
    Names& names = *static_cast<Names*>(data);
    if (names.found.size() >= names.limit) return -1;
    names.heartbeat();
    names.found.emplace_back(name);
    return 0;
}

/// The start of the message for values the file does not hold.
std::string declares(hsize_t bytes) {
    return "damaged: declares " + std::to_string(bytes) + " bytes of values, but ";
}

/// Bytes that `count` values of `type` take; false when that overflows.
bool byteSize(hssize_t count, hid_t type, hsize_t& bytes) {
    const size_t size = H5Tget_size(type);
    if (count < 0 || size == 0) return false;
    if (count > 0 && size > static_cast<hsize_t>(-1) / static_cast<hsize_t>(count)) return false;
    bytes = static_cast<hsize_t>(count) * size;
    return true;
}

/// Whether the bits of a number type lie inside its bytes: the library's
/// conversions trust them and read beyond the value where they don't.
bool validBits(hid_t type) {
    const size_t size = H5Tget_size(type);
    const size_t precision = H5Tget_precision(type);
    const int offset = H5Tget_offset(type);
    return size >= 1 && size <= 16 && precision >= 1 && offset >= 0 &&
           static_cast<size_t>(offset) + precision <= 8 * size;
}

/// Whether the fields of a floating type lie inside its precision.
bool validFloat(hid_t type) {
    size_t sign = 0, exponentAt = 0, exponentBits = 0, mantissaAt = 0, mantissaBits = 0;
    if (!validBits(type) ||
        H5Tget_fields(type, &sign, &exponentAt, &exponentBits, &mantissaAt, &mantissaBits) < 0)
        return false;
    const size_t precision = H5Tget_precision(type);
    return sign < precision && exponentBits >= 1 && exponentBits <= 15 &&
           exponentAt + exponentBits <= precision && mantissaBits >= 1 &&
           mantissaAt + mantissaBits <= precision;
}

/// Whether a type whose values the reader converts is sound; the others it
/// refuses by their class, without converting them.
bool validType(hid_t type) {
    switch (H5Tget_class(type)) {
        case H5T_INTEGER: return validBits(type);
        case H5T_FLOAT: return validFloat(type);
        case H5T_ENUM: {
            const DatatypeHandle base(H5Tget_super(type));
            return base.valid() && H5Tget_class(base.get()) == H5T_INTEGER &&
                   validBits(base.get()) && H5Tget_size(base.get()) == H5Tget_size(type);
        }
        case H5T_STRING: return H5Tget_size(type) > 0 && H5Tget_strpad(type) >= 0;
        case H5T_NO_CLASS: return false;
        default: return true;
    }
}

/// The type in memory that the reader converts values of `type` to; negative
/// for values the reader refuses by their kind without reading them.
hid_t memoryType(hid_t type, DatatypeHandle& owned) {
    switch (H5Tget_class(type)) {
        case H5T_INTEGER:
        case H5T_ENUM: return H5T_NATIVE_LLONG;
        case H5T_FLOAT: return H5T_NATIVE_DOUBLE;
        case H5T_STRING:
            if (H5Tis_variable_str(type) != 0) return -1;
            owned = DatatypeHandle(H5Tcopy(type));
            return owned.get();
        default: return -1;
    }
}

class MetadataWalk {
public:
    MetadataWalk(const std::string& path, hsize_t fileSize, const Heartbeat& heartbeat)
        : file_(path), fileSize_(fileSize), heartbeat_(heartbeat) {}

    void object(hid_t id, const std::string& path);

private:
    [[noreturn]] void fail(const std::string& member, const std::string& problem) const {
        failMember(file_, member, problem);
    }

    void group(hid_t id, const std::string& path);
    /// One object's attributes as the library's iteration meets them.
    struct AttributeVisit {
        MetadataWalk& walk;
        const std::string& path;
        hsize_t limit;  // the number the object says it holds
        hsize_t visited;
        std::exception_ptr failure;
    };

    void attributes(hid_t id, const std::string& path, hsize_t count);
    static herr_t visitAttribute(hid_t object, const char* name, const H5A_info_t*, void* data);
    void attribute(hid_t object, const std::string& name, const std::string& member);
    void dataset(hid_t id, const std::string& path);
    void storage(hid_t id, const std::string& path, H5D_layout_t layout, hsize_t declared);
    void convertOne(hid_t type, hssize_t count, const std::string& path) const;

    const std::string& file_;
    hsize_t fileSize_;
    const Heartbeat& heartbeat_;
    std::set<haddr_t> seen_;
};

void MetadataWalk::object(hid_t id, const std::string& path) {
    heartbeat_();
    H5O_info_t info;
    if (H5Oget_info2(id, &info, H5O_INFO_BASIC | H5O_INFO_NUM_ATTRS) < 0) fail(path, kUnreadable);
    if (!seen_.insert(info.addr).second) return;
    attributes(id, path, info.num_attrs);
    if (info.type == H5O_TYPE_GROUP) group(id, path);
    if (info.type == H5O_TYPE_DATASET) dataset(id, path);
}

void MetadataWalk::group(hid_t id, const std::string& path) {
    H5G_info_t info;
    if (H5Gget_info(id, &info) < 0) fail(path, kUnreadable);
    Names names{info.nlinks, heartbeat_, {}};
    if (H5Literate(id, H5_INDEX_NAME, H5_ITER_INC, nullptr, collectLink, &names) < 0 ||
        names.found.size() != info.nlinks)
        fail(path, kUnreadable);
    for (const std::string& name : names.found) {
        heartbeat_();
        const std::string member = layout::member(path, name);
        H5L_info_t link;  // looked up by its name, as the reader's opens find it
        if (H5Lget_info(id, name.c_str(), &link, H5P_DEFAULT) < 0) fail(member, kUnreadable);
        if (link.type != H5L_TYPE_HARD) continue;  // never followed; the reader refuses it
        const hid_t child = H5Oopen(id, name.c_str(), H5P_DEFAULT);
        if (child < 0) fail(member, kUnreadable);
        const Hdf5Handle<H5Oclose> owned(child);
        object(child, member);
    }
}

// Each attribute is read inside the library's iteration, in its native
// order: an object's many attributes in dense storage are then met in the
// order of its index, each in the heap block the iteration has just read,
// where reading them by name afterwards, in another order, read and checked
// one heap block per attribute anew once the blocks outgrew the cache.
void MetadataWalk::attributes(hid_t id, const std::string& path, hsize_t count) {
    if (count == 0) return;
    AttributeVisit visit{*this, path, count, 0, nullptr};
    const herr_t status =
        H5Aiterate2(id, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr, visitAttribute, &visit);
    if (visit.failure) std::rethrow_exception(visit.failure);
    if (status < 0 || visit.visited != count) fail(path, kUnreadable);
}

herr_t MetadataWalk::visitAttribute(hid_t object, const char* name, const H5A_info_t*, void* data) {
    AttributeVisit& visit = *static_cast<AttributeVisit*>(data);
    if (visit.visited >= visit.limit) return -1;
    ++visit.visited;
    try {
        visit.walk.attribute(object, name, layout::attribute(visit.path, name));
    } catch (...) {
        visit.failure = std::current_exception();  // no exception crosses the library
        return -1;
    }
    return 0;
}

void MetadataWalk::attribute(hid_t object, const std::string& name, const std::string& member) {
    heartbeat_();
    const AttributeHandle id(H5Aopen(object, name.c_str(), H5P_DEFAULT));
    const DatatypeHandle type(H5Aget_type(id.get()));
    const DataspaceHandle space(H5Aget_space(id.get()));
    if (!id.valid() || !type.valid() || !space.valid()) fail(member, kUnreadable);
    const hssize_t count = H5Sget_simple_extent_npoints(space.get());
    hsize_t declared = 0;
    if (!byteSize(count, type.get(), declared)) fail(member, kUnreadable);
    if (declared > fileSize_) fail(member, declares(declared) + "the file ends before them");
    if (!validType(type.get())) fail(member, kInvalidType);
    DatatypeHandle owned;
    const hid_t memType = memoryType(type.get(), owned);
    if (count == 0 || memType < 0) return;
    hsize_t bytes = 0;
    if (!byteSize(count, memType, bytes)) fail(member, kUnreadable);
    std::vector<char> buffer(bytes);
    if (H5Aread(id.get(), memType, buffer.data()) < 0) fail(member, kUnreadable);
}

void MetadataWalk::dataset(hid_t id, const std::string& path) {
    const DatatypeHandle type(H5Dget_type(id));
    const DataspaceHandle space(H5Dget_space(id));
    const PropertyListHandle creation(H5Dget_create_plist(id));
    if (!type.valid() || !space.valid() || !creation.valid()) fail(path, kUnreadable);
    const H5D_layout_t layout = H5Pget_layout(creation.get());
    if (layout == H5D_VIRTUAL)
        fail(path, std::string("is a virtual dataset (its values come from other datasets)") +
                       kOnlyStoredHere);
    if (layout == H5D_CHUNKED)
        fail(path, std::string("is stored in chunks (chunked, compressed or filtered)") +
                       kOnlyStoredHere);
    if (layout != H5D_CONTIGUOUS && layout != H5D_COMPACT) fail(path, kUnreadable);
    const int external = H5Pget_external_count(creation.get());
    if (external != 0)
        fail(path,
             std::string("has external storage (its values are in other files)") + kOnlyStoredHere);
    const hssize_t count = H5Sget_simple_extent_npoints(space.get());
    hsize_t declared = 0;
    if (!byteSize(count, type.get(), declared)) fail(path, kUnreadable);
    if (!validType(type.get())) fail(path, kInvalidType);
    storage(id, path, layout, declared);
    convertOne(type.get(), count, path);
}

void MetadataWalk::storage(hid_t id, const std::string& path, H5D_layout_t layout,
                           hsize_t declared) {
    if (declared == 0) return;
    const hsize_t stored = H5Dget_storage_size(id);
    if (stored < declared) fail(path, declares(declared) + "stores only " + std::to_string(stored));
    if (layout != H5D_CONTIGUOUS) return;
    const haddr_t offset = H5Dget_offset(id);
    if (offset == HADDR_UNDEF || offset > fileSize_ || declared > fileSize_ - offset)
        fail(path, declares(declared) + "the file ends before them");
}

/// Converts one value of the dataset's type as the reader will convert its
/// values, so that the conversion of this type runs here first; without
/// reading the file, whose data are plain bytes once their storage is checked.
void MetadataWalk::convertOne(hid_t type, hssize_t count, const std::string& path) const {
    DatatypeHandle owned;
    const hid_t memType = memoryType(type, owned);
    if (count <= 0 || memType < 0) return;
    std::vector<char> value(std::max(H5Tget_size(type), H5Tget_size(memType)), 0);
    if (H5Tconvert(type, memType, 1, value.data(), nullptr, H5P_DEFAULT) < 0)
        fail(path, kUnreadable);
}

}  // namespace

void walkMetadata(const std::string& path, const FileHandle& file, const Heartbeat& heartbeat) {
    struct stat status;
    const GroupHandle root(H5Gopen2(file.get(), "/", H5P_DEFAULT));
    if (stat(path.c_str(), &status) != 0 || !root.valid())
        throw odb_Exception(odb_String(path + ": damaged database file"));
    MetadataWalk(path, static_cast<hsize_t>(status.st_size), heartbeat).object(root.get(), "/");
}

}  // namespace odb_detail
