#ifndef ODB_HDF5_HANDLES_H
#define ODB_HDF5_HANDLES_H

// Owning wrappers over the library's integer handles, so that every handle the
// storage code opens is closed on every path, exceptions included.

#include <hdf5.h>

namespace odb_detail {

/// Switches off the library's own error printing, which it keeps per thread;
/// the storage code reports every failure itself. Call in each thread before
/// any other library call.
inline void quietHdf5() {
    static thread_local const bool quiet = H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr) >= 0;
    (void)quiet;
}

/// Owns one handle (negative: none) and closes it with `Close`.
template <herr_t (*Close)(hid_t)>
class Hdf5Handle {
public:
    Hdf5Handle() = default;
    explicit Hdf5Handle(hid_t id) : id_(id) {}
    ~Hdf5Handle() { reset(); }
    Hdf5Handle(Hdf5Handle&& other) noexcept : id_(other.id_) { other.id_ = -1; }
    Hdf5Handle& operator=(Hdf5Handle&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = other.id_;
            other.id_ = -1;
        }
        return *this;
    }
    Hdf5Handle(const Hdf5Handle&) = delete;
    Hdf5Handle& operator=(const Hdf5Handle&) = delete;

    /// The handle, for library calls; negative when there is none.
    hid_t get() const { return id_; }
    /// Whether the call that made the handle succeeded.
    bool valid() const { return id_ >= 0; }
    /// Closes the handle now and tells whether that worked (closing a file
    /// flushes it, which can fail).
    bool close() {
        const bool closed = id_ < 0 || Close(id_) >= 0;
        id_ = -1;
        return closed;
    }

private:
    void reset() { close(); }
    hid_t id_ = -1;
};

using FileHandle = Hdf5Handle<H5Fclose>;
using GroupHandle = Hdf5Handle<H5Gclose>;
using DatasetHandle = Hdf5Handle<H5Dclose>;
using AttributeHandle = Hdf5Handle<H5Aclose>;
using DataspaceHandle = Hdf5Handle<H5Sclose>;
using DatatypeHandle = Hdf5Handle<H5Tclose>;
using PropertyListHandle = Hdf5Handle<H5Pclose>;
using DriverHandle = Hdf5Handle<H5FDunregister>;

}  // namespace odb_detail

#endif
