// The benchmark's read yardstick: the least any reader of a database pays
// for its field data. It opens the file with HDF5 itself, not through the
// API, walks every block of every field output of every frame and reads each
// of its arrays (data, elementLabels, integrationPoints, nodeLabels) once, in
// one call, into buffers reused from one array to the next. It computes
// nothing; it prints the bytes read and one value per array as a checksum.

#include <hdf5.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kArrays[] = {"data", "elementLabels", "integrationPoints", "nodeLabels"};

long long bytesRead = 0;
double checksum = 0.0;
bool failed = false;

/// One buffer per array name, grown to the largest array and kept.
std::vector<char> buffers[sizeof kArrays / sizeof kArrays[0]];

// The members of a repository group are named "0" to "n-1".
int memberCount(hid_t group) {
    H5G_info_t info;
    return H5Gget_info(group, &info) < 0 ? 0 : static_cast<int>(info.nlinks);
}

// Reads dataset `name` of `group` whole, in the file's own value size, into
// `buffer`; a block without the array is skipped.
void readArray(hid_t group, const char* name, std::vector<char>& buffer) {
    if (H5Lexists(group, name, H5P_DEFAULT) <= 0) return;
    const hid_t dataset = H5Dopen2(group, name, H5P_DEFAULT);
    const hid_t type = H5Dget_type(dataset);
    const hid_t space = H5Dget_space(dataset);
    const bool isFloat = H5Tget_class(type) == H5T_FLOAT;
    const size_t size = H5Tget_size(type);
    const hid_t memory = isFloat ? (size == 4 ? H5T_NATIVE_FLOAT : H5T_NATIVE_DOUBLE)
                                 : (size == 4 ? H5T_NATIVE_INT : H5T_NATIVE_LLONG);
    const size_t bytes = static_cast<size_t>(H5Sget_simple_extent_npoints(space)) * size;
    if (buffer.size() < bytes) buffer.resize(bytes);
    if (bytes > 0) {
        if (H5Dread(dataset, memory, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer.data()) < 0) failed = true;
        checksum += static_cast<unsigned char>(buffer[bytes - 1]);
    }
    bytesRead += static_cast<long long>(bytes);
    H5Sclose(space);
    H5Tclose(type);
    H5Dclose(dataset);
}

// Calls `visit` with member i of the repository group `name` of `parent`.
template <class Visit>
void eachMember(hid_t parent, const char* name, Visit visit) {
    const hid_t group = H5Gopen2(parent, name, H5P_DEFAULT);
    if (group < 0) return;
    const int count = memberCount(group);
    for (int i = 0; i < count; ++i) {
        const hid_t member = H5Gopen2(group, std::to_string(i).c_str(), H5P_DEFAULT);
        if (member < 0) {
            failed = true;
            continue;
        }
        visit(member);
        H5Gclose(member);
    }
    H5Gclose(group);
}

void readBlock(hid_t block) {
    for (size_t a = 0; a < sizeof kArrays / sizeof kArrays[0]; ++a) readArray(block, kArrays[a], buffers[a]);
}

void readFile(hid_t file) {
    eachMember(file, "steps", [](hid_t step) {
        eachMember(step, "frames", [](hid_t frame) {
            eachMember(frame, "fieldOutputs", [](hid_t field) { eachMember(field, "blocks", readBlock); });
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: bench_read DATABASE.odb\n", stderr);
        return 2;
    }
    const hid_t file = H5Fopen(argv[1], H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0) {
        std::fprintf(stderr, "bench_read: cannot open %s\n", argv[1]);
        return 1;
    }
    readFile(file);
    H5Fclose(file);
    if (failed) {
        std::fprintf(stderr, "bench_read: %s: an array could not be read\n", argv[1]);
        return 1;
    }
    std::printf("bytes read: %lld\nchecksum: %.0f\n", bytesRead, checksum);
    return 0;
}
