#include "descriptor_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace odb_detail {

namespace {

/// What the property list hands to each open.
struct DriverInfo {
    int fd;
    WriteTrouble* trouble;
};

/// One open file; the library's part comes first, as the library expects.
struct DescriptorFile {
    H5FD_t base;
    DriverInfo info;
    dev_t device;
    ino_t inode;
    haddr_t eoa;
    haddr_t eof;
};

DescriptorFile* of(H5FD_t* file) { return reinterpret_cast<DescriptorFile*>(file); }
const DescriptorFile* of(const H5FD_t* file) {
    return reinterpret_cast<const DescriptorFile*>(file);
}

void note(const DescriptorFile& file, int error) {
    if (file.info.trouble->error == 0) file.info.trouble->error = error != 0 ? error : EIO;
}

H5FD_t* openFile(const char*, unsigned flags, hid_t access, haddr_t) {
    const auto* info = static_cast<const DriverInfo*>(H5Pget_driver_info(access));
    struct stat status;
    if (info == nullptr || fstat(info->fd, &status) != 0) return nullptr;
    if ((flags & H5F_ACC_TRUNC) != 0 && status.st_size != 0) {
        if (ftruncate(info->fd, 0) != 0) return nullptr;
        status.st_size = 0;
    }
    auto* file = new (std::nothrow) DescriptorFile{};
    if (file == nullptr) return nullptr;
    file->info = *info;
    file->device = status.st_dev;
    file->inode = status.st_ino;
    file->eof = static_cast<haddr_t>(status.st_size);
    return &file->base;
}

// The descriptor is the writer's: it stays open, and locked, until the file
// has its final name.
herr_t closeFile(H5FD_t* file) {
    delete of(file);
    return 0;
}

int compareFiles(const H5FD_t* first, const H5FD_t* second) {
    const DescriptorFile& a = *of(first);
    const DescriptorFile& b = *of(second);
    if (a.device != b.device) return a.device < b.device ? -1 : 1;
    if (a.inode != b.inode) return a.inode < b.inode ? -1 : 1;
    return 0;
}

// The library gathers small metadata and raw data into larger writes, as
// with its own driver for plain files.
herr_t queryFeatures(const H5FD_t*, unsigned long* flags) {
    *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
             H5FD_FEAT_AGGREGATE_SMALLDATA;
    return 0;
}

haddr_t endOfAllocation(const H5FD_t* file, H5FD_mem_t) { return of(file)->eoa; }

herr_t setEndOfAllocation(H5FD_t* file, H5FD_mem_t, haddr_t address) {
    of(file)->eoa = address;
    return 0;
}

haddr_t endOfFile(const H5FD_t* file, H5FD_mem_t) { return of(file)->eof; }

herr_t descriptorOf(H5FD_t* file, hid_t, void** handle) {
    *handle = &of(file)->info.fd;
    return 0;
}

// Bytes beyond the end of the file read as zeros. A read that fails is noted
// and reads as zeros too: the writer stops at the note.
herr_t readBytes(H5FD_t* handle, H5FD_mem_t, hid_t, haddr_t address, size_t size, void* buffer) {
    const DescriptorFile& file = *of(handle);
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(file.info.fd, bytes, size, static_cast<off_t>(address));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) note(file, errno);
        if (got <= 0) break;
        bytes += got;
        address += static_cast<haddr_t>(got);
        size -= static_cast<size_t>(got);
    }
    std::memset(bytes, 0, size);
    return 0;
}

// A write that fails (no space, a file size limit) is noted, not reported:
// the library goes on as if it had been written, so it can still close.
herr_t writeBytes(H5FD_t* handle, H5FD_mem_t, hid_t, haddr_t address, size_t size,
                  const void* buffer) {
    DescriptorFile& file = *of(handle);
    const haddr_t end = address + size;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t put = pwrite(file.info.fd, bytes, size, static_cast<off_t>(address));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            note(file, put < 0 ? errno : ENOSPC);
            break;
        }
        bytes += put;
        address += static_cast<haddr_t>(put);
        size -= static_cast<size_t>(put);
    }
    if (end > file.eof) file.eof = end;
    return 0;
}

// The file ends where the library's allocation ends, as a reader expects.
herr_t truncateFile(H5FD_t* handle, hid_t, hbool_t) {
    DescriptorFile& file = *of(handle);
    if (file.eoa == file.eof) return 0;
    if (ftruncate(file.info.fd, static_cast<off_t>(file.eoa)) != 0) note(file, errno);
    file.eof = file.eoa;
    return 0;
}

H5FD_class_t driverClass() {
    H5FD_class_t driver{};
    driver.name = "quarnex-descriptor";
    driver.maxaddr = static_cast<haddr_t>(INT64_MAX);
    driver.fc_degree = H5F_CLOSE_WEAK;
    driver.fapl_size = sizeof(DriverInfo);
    driver.open = openFile;
    driver.close = closeFile;
    driver.cmp = compareFiles;
    driver.query = queryFeatures;
    driver.get_eoa = endOfAllocation;
    driver.set_eoa = setEndOfAllocation;
    driver.get_eof = endOfFile;
    driver.get_handle = descriptorOf;
    driver.read = readBytes;
    driver.write = writeBytes;
    driver.truncate = truncateFile;
    const H5FD_mem_t map[H5FD_MEM_NTYPES] = H5FD_FLMAP_DICHOTOMY;
    std::copy(map, map + H5FD_MEM_NTYPES, driver.fl_map);
    return driver;
}

}  // namespace

PropertyListHandle descriptorAccess(int fd, WriteTrouble& trouble) {
    quietHdf5();
    PropertyListHandle access(H5Pcreate(H5P_FILE_ACCESS));
    const H5FD_class_t driver = driverClass();
    // The property list holds the driver for as long as it and its files
    // live; this call's own hold ends here.
    const DriverHandle registered(H5FDregister(&driver));
    const DriverInfo info{fd, &trouble};
    if (!access.valid() || !registered.valid() ||
        H5Pset_driver(access.get(), registered.get(), &info) < 0)
        return PropertyListHandle();
    return access;
}

}  // namespace odb_detail
