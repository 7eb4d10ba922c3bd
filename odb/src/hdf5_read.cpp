/*
 * Reads a database file's groups, attributes and datasets as typed values, checking each member
 * against the format before reading it. GroupReader::openMember checks that the name is a hard
 * link and opens it. fromDataset or fromAttribute wraps the handle in a Source together with its
 * datatype and dataspace. Shape and class checks follow, then a buffer is allocated and one
 * H5Aread or H5Dread converts every value to a native type. Every failure goes through failMember
 * with the file and member path. Because all handles are owned, an exception raised by any check
 * closes whatever was opened before it.
 */
#include "hdf5_read.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "odb_Exception.h"
#include "storage_checks.h"
#include "storage_layout.h"

namespace odb_detail {

namespace {

// Shared message for library calls that fail on a member that exists and was opened.
const char* kUnreadable = "cannot be read (the file is damaged)";

/// An attribute or a dataset opened for reading, with its member path.
struct Source {
    // A reference, so a Source must not outlive the string it was built from; every Source here is
    // a local that ends inside the call that made it.
    const std::string& file;
    std::string member;
    // readInto picks H5Aread when the attribute is open and H5Dread otherwise.
    DatasetHandle dataset;  // exactly one of the two is open
    AttributeHandle attribute;
    // Type and dataspace come from whichever of the two handles is open and are closed with the
    // Source.
    DatatypeHandle type;
    DataspaceHandle space;

    [[noreturn]] void fail(const std::string& problem) const { failMember(file, member, problem); }

    H5T_class_t typeClass() const { return H5Tget_class(type.get()); }

    // A scalar has rank 0 and gives an empty Shape without asking for extents; a one-dimensional
    // dataset of 5 values gives {5}.
    Shape shape() const {
        const int rank = H5Sget_simple_extent_ndims(space.get());
        if (rank < 0) fail(kUnreadable);
        Shape dims(static_cast<size_t>(rank));
        if (rank > 0 && H5Sget_simple_extent_dims(space.get(), dims.data(), nullptr) < 0)
            fail(kUnreadable);
        return dims;
    }

    // A scalar has one point; an empty one-dimensional member has zero.
    size_t count() const {
        const hssize_t points = H5Sget_simple_extent_npoints(space.get());
        if (points < 0) fail(kUnreadable);
        return static_cast<size_t>(points);
    }

    /// Raises unless this is a one-dimensional dataset.
    void expectOneDimension() const {
        // Scalars have rank 0, so they fail here even though they hold one value.
        const size_t rank = shape().size();
        if (rank != 1) fail("expected one dimension, found " + std::to_string(rank));
    }

    /// Raises unless this holds exactly one value.
    void expectOneValue() const {
        // Counts values, not dimensions: a scalar, a list of one and a 1×1 matrix all pass.
        const size_t n = count();
        if (n != 1) fail("expected one value, found " + std::to_string(n));
    }

    /// Raises unless this is a list: one dimension, or a single value.
    void expectList() const {
        // Rank 0 passes, so a scalar attribute reads as a list of one value.
        const size_t rank = shape().size();
        if (rank > 1) fail("expected a list (one dimension), found " + std::to_string(rank));
    }

    /// Raises unless the values are of class `wanted` (or `alternative`);
    /// having no values, they may be of any.
    void expectClass(const char* what, H5T_class_t wanted,
                     H5T_class_t alternative = H5T_NO_CLASS) const {
        // An empty list may be written with any datatype, so its class is not checked.
        if (count() == 0) return;
        const H5T_class_t found = typeClass();
        // H5T_NO_CLASS as the alternative means that only `wanted` is accepted.
        if (found != wanted && (alternative == H5T_NO_CLASS || found != alternative))
            fail(std::string("expected ") + what + ", found " + className(found));
    }

    /// Reads every value, converted to `memType`, in one call.
    void readInto(hid_t memType, void* buffer) const {
        // With no values the library is not called, so `buffer` may be empty and its data pointer
        // null.
        if (count() == 0) return;
        // The library converts from the file's type to `memType`, for example 16-bit integers into
        // native long long; a conversion it refuses shows up as kUnreadable.
        const herr_t status = attribute.valid() ? H5Aread(attribute.get(), memType, buffer)
                                                : H5Dread(dataset.get(), memType, H5S_ALL, H5S_ALL,
                                                          H5P_DEFAULT, buffer);
        if (status < 0) fail(kUnreadable);
    }

    /// A buffer of `n` values; a size beyond memory raises rather than aborts.
    template <typename T, typename Vector = std::vector<T>>
    Vector buffer(size_t n) const {
        // A size taken from a damaged dataspace can be huge. Allocation failures are caught and
        // turned into a member failure that names the count.
        try {
            return Vector(n);
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
        // Reached only through one of the two catches.
        fail("too large to read (" + std::to_string(n) + " values)");
    }

    // The class found, in words, for messages about an unexpected type.
    static const char* className(H5T_class_t found) {
        switch (found) {
            case H5T_INTEGER: return "integers";
            case H5T_FLOAT: return "floating values";
            case H5T_STRING: return "strings";
            case H5T_ENUM: return "enumeration values";
            case H5T_COMPOUND: return "compound values";
            default: return "values of another kind";
        }
    }
};

// The dataset handle is owned before type and space are queried, so a failing query still closes
// it when `fail` throws.
Source fromDataset(const std::string& file, std::string member, hid_t id) {
    Source source{file, std::move(member), DatasetHandle(id), {}, {}, {}};
    source.type = DatatypeHandle(H5Dget_type(id));
    source.space = DataspaceHandle(H5Dget_space(id));
    if (!source.type.valid() || !source.space.valid()) source.fail(kUnreadable);
    return source;
}

// Same as fromDataset, for an attribute handle.
Source fromAttribute(const std::string& file, std::string member, hid_t id) {
    Source source{file, std::move(member), {}, AttributeHandle(id), {}, {}};
    source.type = DatatypeHandle(H5Aget_type(id));
    source.space = DataspaceHandle(H5Aget_space(id));
    if (!source.type.valid() || !source.space.valid()) source.fail(kUnreadable);
    return source;
}

// Enumeration values pass the class check and are read through conversion to native long long.
std::vector<long long> readLongs(const Source& source) {
    source.expectClass("integers", H5T_INTEGER, H5T_ENUM);
    std::vector<long long> values = source.buffer<long long>(source.count());
    source.readInto(H5T_NATIVE_LLONG, values.data());
    return values;
}

/// Whether every value of an integer type of the file fits an int.
bool fitsInt(hid_t type) {
    // For example, a 2-byte unsigned type fits, a 4-byte signed type fits, but a 4-byte unsigned
    // type (up to 4294967295) or any 8-byte type does not. Enumerations are not of class
    // H5T_INTEGER, so they never fit here.
    const size_t bytes = H5Tget_size(type);
    return H5Tget_class(type) == H5T_INTEGER &&
           (bytes < sizeof(int) || (bytes == sizeof(int) && H5Tget_sign(type) == H5T_SGN_2));
}

// Types that surely fit are read straight as int. Anything else, including enumerations, is read
// as 64 bits and range-checked value by value.
template <typename Vector = std::vector<int>>
Vector readInts(const Source& source) {
    source.expectClass("integers", H5T_INTEGER, H5T_ENUM);
    if (fitsInt(source.type.get())) {
        Vector values = source.buffer<int, Vector>(source.count());
        source.readInto(H5T_NATIVE_INT, values.data());
        return values;
    }
    // Example: a 64-bit dataset holding 3000000000 at index 2 raises "value 3000000000 at index 2
    // is out of the range of a 32-bit integer".
    const std::vector<long long> wide = readLongs(source);
    Vector values = source.buffer<int, Vector>(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] < INT_MIN || wide[i] > INT_MAX)
            source.fail("value " + std::to_string(wide[i]) + " at index " + std::to_string(i) +
                        " is out of the range of a 32-bit integer");
        values[i] = static_cast<int>(wide[i]);
    }
    return values;
}

// Integers are accepted too and converted to double by the read.
std::vector<double> readReals(const Source& source) {
    source.expectClass("numbers", H5T_FLOAT, H5T_INTEGER);
    std::vector<double> values = source.buffer<double>(source.count());
    source.readInto(H5T_NATIVE_DOUBLE, values.data());
    return values;
}

// The memory type is a copy of the file's type, so the bytes come back unconverted, `width` per
// value. Example: width 4, NUL-padded, bytes "ab\0\0" give "ab". Space-padded "ab  " also gives
// "ab".
void readFixedStrings(const Source& source, std::vector<std::string>& texts) {
    const size_t width = H5Tget_size(source.type.get());
    const H5T_str_t pad = H5Tget_strpad(source.type.get());
    DatatypeHandle memType(H5Tcopy(source.type.get()));
    // H5Tget_strpad gives a negative value on error.
    if (width == 0 || pad < 0 || !memType.valid()) source.fail(kUnreadable);
    // Keeps count × width from overflowing size_t.
    if (texts.size() > SIZE_MAX / width) source.fail("too large to read");
    std::vector<char> bytes = source.buffer<char>(texts.size() * width);
    source.readInto(memType.get(), bytes.data());
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string text(bytes.data() + i * width, width);
        // For a NUL-terminated type the text is cut at the first NUL; find gives npos when there
        // is none, and min turns that into a no-op erase.
        if (pad == H5T_STR_NULLTERM) text.erase(std::min(text.find('\0'), text.size()));
        const char filler = pad == H5T_STR_SPACEPAD ? ' ' : '\0';
        while (!text.empty() && text.back() == filler) text.pop_back();
        texts[i] = std::move(text);
    }
}

// An empty member returns before its string kind is examined, in line with expectClass accepting
// any type when there are no values.
std::vector<std::string> readStrings(const Source& source) {
    source.expectClass("strings", H5T_STRING);
    std::vector<std::string> texts = source.buffer<std::string>(source.count());
    if (texts.empty()) return texts;
    // Variable-length strings live in the file's global heap, which has no
    // checksum and which the library trusts: a damaged heap makes it read out
    // of bounds or loop forever. They are refused before any value is read.
    const htri_t variable = H5Tis_variable_str(source.type.get());
    if (variable < 0) source.fail(kUnreadable);
    if (variable) source.fail("expected fixed-length strings, found variable-length ones");
    readFixedStrings(source, texts);
    return texts;
}

/// Floating values of exactly the size of T, read without conversion of precision.
template <typename T>
Shape readExactFloats(const Source& source, hid_t memType, RawVector<T>& values) {
    // Demands an exact match so that no precision is lost or invented. For example, 64-bit floats
    // read for a single-precision block raise "expected 32-bit floating values …, found 64-bit
    // ones". Empty datasets skip the check.
    if (source.count() > 0 &&
        (source.typeClass() != H5T_FLOAT || H5Tget_size(source.type.get()) != sizeof(T)))
        source.fail("expected " + std::to_string(8 * sizeof(T)) +
                    "-bit floating values for the block's precision, found " +
                    (source.typeClass() == H5T_FLOAT
                         ? std::to_string(8 * H5Tget_size(source.type.get())) + "-bit ones"
                         : std::string(Source::className(source.typeClass()))));
    // No rank check is made, so a dataset of any shape is read whole and its shape is given back.
    values = source.buffer<T, RawVector<T>>(source.count());
    source.readInto(memType, values.data());
    return source.shape();
}

}  // namespace

GroupReader::GroupReader(const std::string& file, GroupHandle handle, std::string path)
    : file_(file), handle_(std::move(handle)), path_(std::move(path)) {}

void GroupReader::fail(const std::string& member, const std::string& problem) const {
    failMember(file_, member, problem);
}

// H5Lget_info tells a missing name from one that exists. Soft and external links are refused
// before anything is opened, so only objects stored in this file under this name are read. If
// `open` then fails, the object is of another kind, for example a group opened with H5Dopen2. The
// returned id is unowned, so every caller wraps it at once.
hid_t GroupReader::openMember(const std::string& name, hid_t (*open)(hid_t, const char*, hid_t),
                              const char* kind) const {
    const std::string path = layout::member(path_, name);
    H5L_info_t link;
    if (H5Lget_info(handle_.get(), name.c_str(), &link, H5P_DEFAULT) < 0) fail(path, "missing");
    if (link.type != H5L_TYPE_HARD) fail(path, "is a link, not a member stored in this file");
    const hid_t id = open(handle_.get(), name.c_str(), H5P_DEFAULT);
    if (id < 0) fail(path, std::string("is not a ") + kind);
    return id;
}

GroupReader GroupReader::group(const std::string& name) const {
    return GroupReader(file_, GroupHandle(openMember(name, H5Gopen2, "group")),
                       layout::member(path_, name));
}

// A negative result from H5Lexists, meaning an error, counts as absent.
bool GroupReader::has(const std::string& name) const {
    return H5Lexists(handle_.get(), name.c_str(), H5P_DEFAULT) > 0;
}

// Counts links of any kind; more than INT_MAX raises rather than wrapping.
int GroupReader::repositorySize() const {
    H5G_info_t info;
    if (H5Gget_info(handle_.get(), &info) < 0) fail(path_, kUnreadable);
    if (info.nlinks > static_cast<hsize_t>(INT_MAX)) fail(path_, "has too many members");
    return static_cast<int>(info.nlinks);
}

GroupReader GroupReader::repositoryMember(int index) const { return group(repositoryName(index)); }

namespace {

/// The first member an iteration finds that a repository of `size` may not hold.
struct Misnamed {
    // Shared with findMisnamed through the iteration's user pointer: `size` goes in, `name` comes
    // out.
    int size;
    std::string name;
};

// Returning 0 lets the iteration go on; returning 1 stops it, and H5Literate then returns 1.
herr_t findMisnamed(hid_t, const char* name, const H5L_info_t*, void* found) {
    Misnamed& misnamed = *static_cast<Misnamed*>(found);
    if (layout::isRepositoryMember(name, misnamed.size)) return 0;
    misnamed.name = name;
    return 1;
}

}  // namespace

std::string GroupReader::repositoryName(int index) const {
    std::string name = std::to_string(index);
    if (has(name)) return name;
    // n members with distinct names lack one of "0" to "n-1" only when
    // another of them is named otherwise: that one is what is wrong.
    Misnamed misnamed{repositorySize(), {}};
    // Zero means that no member was refused, and negative means an error; both raise kUnreadable.
    if (H5Literate(handle_.get(), H5_INDEX_NAME, H5_ITER_INC, nullptr, findMisnamed, &misnamed) <=
        0)
        fail(path_, kUnreadable);
    // Example: members "0", "1" and "x" with index 2 requested find "x" (if
    // layout::isRepositoryMember refuses it), and the message says the 3 members must be named 0
    // to 2.
    fail(layout::member(path_, misnamed.name), "misnamed: the " + std::to_string(misnamed.size) +
                                                   " members of " + path_ + " must be named 0 to " +
                                                   std::to_string(misnamed.size - 1));
}

bool GroupReader::hasAttribute(const std::string& name) const {
    return H5Aexists(handle_.get(), name.c_str()) > 0;
}

namespace {

// When the open fails, H5Aexists tells a missing attribute from a damaged one.
Source openAttribute(const std::string& file, const std::string& path, hid_t group,
                     const std::string& name) {
    const std::string member = layout::attribute(path, name);
    const hid_t id = H5Aopen(group, name.c_str(), H5P_DEFAULT);
    if (id < 0)
        failMember(file, member, H5Aexists(group, name.c_str()) > 0 ? kUnreadable : "missing");
    return fromAttribute(file, member, id);
}

}  // namespace

// expectOneValue comes first, so element [0] of the result exists.
int GroupReader::intAttribute(const std::string& name) const {
    const Source source = openAttribute(file_, path_, handle_.get(), name);
    source.expectOneValue();
    return readInts(source)[0];
}

double GroupReader::realAttribute(const std::string& name) const {
    const Source source = openAttribute(file_, path_, handle_.get(), name);
    source.expectOneValue();
    return readReals(source)[0];
}

std::string GroupReader::stringAttribute(const std::string& name) const {
    const Source source = openAttribute(file_, path_, handle_.get(), name);
    source.expectOneValue();
    return readStrings(source)[0];
}

// expectList admits a scalar, read as a list of one.
std::vector<int> GroupReader::intsAttribute(const std::string& name) const {
    const Source source = openAttribute(file_, path_, handle_.get(), name);
    source.expectList();
    return readInts(source);
}

std::vector<double> GroupReader::realsAttribute(const std::string& name) const {
    const Source source = openAttribute(file_, path_, handle_.get(), name);
    source.expectList();
    return readReals(source);
}

std::vector<std::string> GroupReader::stringsAttribute(const std::string& name) const {
    const Source source = openAttribute(file_, path_, handle_.get(), name);
    source.expectList();
    return readStrings(source);
}

namespace {

// Only rank 1 passes, so scalar and multi-dimensional datasets are refused.
Source openVector(const GroupReader& group, hid_t id, const std::string& name) {
    Source source = fromDataset(group.file(), layout::member(group.path(), name), id);
    source.expectOneDimension();
    return source;
}

}  // namespace

// The raw id from openMember goes straight into the Source that owns it.
std::vector<int> GroupReader::ints(const std::string& name) const {
    return readInts(openVector(*this, openMember(name, H5Dopen2, "dataset"), name));
}

// Reads through readInts into a RawVector, which the header notes is not zeroed before the read
// fills it.
void GroupReader::ints(const std::string& name, RawVector<int>& values) const {
    values =
        readInts<RawVector<int>>(openVector(*this, openMember(name, H5Dopen2, "dataset"), name));
}

std::vector<long long> GroupReader::longs(const std::string& name) const {
    return readLongs(openVector(*this, openMember(name, H5Dopen2, "dataset"), name));
}

// Only floating classes pass; 64-bit values are rounded to float by the read's conversion.
std::vector<float> GroupReader::floats(const std::string& name) const {
    const Source source = openVector(*this, openMember(name, H5Dopen2, "dataset"), name);
    source.expectClass("floating values", H5T_FLOAT);
    std::vector<float> values = source.buffer<float>(source.count());
    source.readInto(H5T_NATIVE_FLOAT, values.data());
    return values;
}

std::vector<std::string> GroupReader::strings(const std::string& name) const {
    return readStrings(openVector(*this, openMember(name, H5Dopen2, "dataset"), name));
}

// Unlike the list readers, no one-dimension check is made; readExactFloats demands exactly 32-bit
// floats.
Shape GroupReader::singleData(const std::string& name, RawVector<float>& values) const {
    const Source source =
        fromDataset(file_, layout::member(path_, name), openMember(name, H5Dopen2, "dataset"));
    return readExactFloats(source, H5T_NATIVE_FLOAT, values);
}

Shape GroupReader::doubleData(const std::string& name, RawVector<double>& values) const {
    const Source source =
        fromDataset(file_, layout::member(path_, name), openMember(name, H5Dopen2, "dataset"));
    return readExactFloats(source, H5T_NATIVE_DOUBLE, values);
}

// The checks run from the cheapest to the most specific, each with its own message. The caller's
// `file` keeps the file open for as long as the returned root group and its children are used.
GroupReader openReadOnly(const std::string& path, FileHandle& file) {
    quietHdf5();
    // With an error_code, status does not throw; a path that cannot be examined reads as not
    // existing and gives "no such file".
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) throw odb_Exception(odb_String(path + ": no such file"));
    if (std::filesystem::is_directory(status))
        throw odb_Exception(odb_String(path + ": is a directory, not a database file"));
    if (H5Fis_hdf5(path.c_str()) <= 0)
        throw odb_Exception(odb_String(path + ": not a database file (not an HDF5 file)"));
    PropertyListHandle access(H5Pcreate(H5P_FILE_ACCESS));
    // A file system without locks must not keep a read-only open from working.
    if (access.valid()) H5Pset_file_locking(access.get(), true, true);
    // What the library parsed of an object is dropped when the object is
    // closed. The open meets each object once and field outputs open their
    // groups anew, so keeping it bought little, while the heap grew with
    // every object of the file, and so did the pages each check's child
    // copies from this process.
    if (access.valid()) H5Pset_evict_on_close(access.get(), true);
    // Opened read-only, so nothing done through the returned readers changes the file.
    file = FileHandle(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()));
    if (!file.valid())
        throw odb_Exception(odb_String(path + ": damaged or truncated database file"));
    GroupHandle root(H5Gopen2(file.get(), "/", H5P_DEFAULT));
    if (!root.valid()) throw odb_Exception(odb_String(path + ": damaged database file"));
    return GroupReader(path, std::move(root), "/");
}

}  // namespace odb_detail
