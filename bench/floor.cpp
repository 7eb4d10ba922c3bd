// The benchmark's yardstick: the work that no program over this API can
// avoid for the benchmark's configurations. It reads every field output of
// every frame once through the API and makes, on plain arrays, as many
// min/max passes and std::nth_element selections as those configurations ask
// for: per bulk-data block the characteristic quantity and each component;
// with --sets also, per set, the same over the set's rows and, for "S", one
// more pass per invariant. It writes no result lines; it prints the size of
// the largest field output of one frame and a checksum that keeps the
// compiler from dropping the work.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "odb.h"

namespace {

const char* const kUsage = "usage: bench_floor [--sets] [--percentage P] DATABASE.odb\n";

double percentage = 5.0;
double checksum = 0.0;

// Extremes and both engineering selections of one list, as every pass needs.
template <class T>
void reduce(std::vector<T>& list) {
    if (list.empty()) return;
    const auto extremes = std::minmax_element(list.begin(), list.end());
    checksum += static_cast<double>(*extremes.first) + static_cast<double>(*extremes.second);
    const int rank = static_cast<int>(percentage * static_cast<double>(list.size()) / 100.0);
    if (rank < 1 || rank > static_cast<int>(list.size())) return;
    std::nth_element(list.begin(), list.begin() + (rank - 1), list.end());
    checksum += static_cast<double>(list[rank - 1]);
    std::nth_element(list.begin(), list.begin() + (rank - 1), list.end(), std::greater<T>());
    checksum += static_cast<double>(list[rank - 1]);
}

bool isTensor(int type) { return type >= 5 && type <= 9; }

// Appends the block's characteristic quantity per row: the Mises value of a
// tensor, the magnitude of a vector, the last column of anything else.
template <class T, class List>
void appendCharacteristic(const odb_FieldBulkData& block, const T* values, List& list) {
    const int rows = block.length(), width = block.width();
    if (isTensor(block.type())) {
        const float* mises = block.mises();
        list.insert(list.end(), mises, mises + rows);
    } else if (block.type() == odb_Enum::VECTOR) {
        for (int r = 0; r < rows; ++r) {
            T sum = 0;
            for (int c = 0; c < width; ++c) sum += values[r * width + c] * values[r * width + c];
            list.push_back(std::sqrt(sum));
        }
    } else {
        for (int r = 0; r < rows; ++r) list.push_back(values[r * width + width - 1]);
    }
}

template <class T, class List>
void appendColumn(const odb_FieldBulkData& block, const T* values, int column, List& list) {
    const int rows = block.length(), width = block.width();
    for (int r = 0; r < rows; ++r) list.push_back(values[r * width + column]);
}

// The columns that get component statistics: the present tensor slots or the
// three vector components; none for scalars.
int componentColumns(const odb_FieldBulkData& block) {
    if (isTensor(block.type()) || block.type() == odb_Enum::VECTOR) return std::min(block.width(), 6);
    return 0;
}

template <class T>
void wholeModelBlock(const odb_FieldBulkData& block, const T* values) {
    std::vector<T> list;
    list.reserve(static_cast<size_t>(block.length()));
    appendCharacteristic(block, values, list);
    reduce(list);
    for (int c = 0; c < componentColumns(block); ++c) {
        list.clear();
        appendColumn(block, values, c, list);
        reduce(list);
    }
}

// Bytes of the arrays of one field output as the file stores them.
long long fieldBytes(const odb_SequenceFieldBulkData& blocks) {
    long long bytes = 0;
    for (int b = 0; b < blocks.size(); ++b) {
        const odb_FieldBulkData& block = blocks[b];
        const long long rows = block.length();
        const int valueSize = block.precision() == odb_Enum::SINGLE_PRECISION ? 4 : 8;
        bytes += rows * block.width() * valueSize;
        const int labelArrays = (block.elementLabels() != nullptr ? 2 : 0) + (block.nodeLabels() != nullptr ? 1 : 0);
        bytes += rows * 4 * labelArrays;
    }
    return bytes;
}

long long wholeModel(const odb_FieldOutput& field) {
    const odb_SequenceFieldBulkData blocks = field.bulkDataBlocks();
    for (int b = 0; b < blocks.size(); ++b) {
        const odb_FieldBulkData& block = blocks[b];
        if (block.precision() == odb_Enum::SINGLE_PRECISION)
            wholeModelBlock(block, block.data());
        else
            wholeModelBlock(block, block.dataDouble());
    }
    return fieldBytes(blocks);
}

// One set pass: double lists over all rows of the subset, as the set
// statistics keep them, and for "S" one more list per valid invariant.
template <class T>
void appendSetRows(const odb_FieldBulkData& block, const T* values,
                   std::vector<std::vector<double>>& lists) {
    appendCharacteristic(block, values, lists[0]);
    for (int c = 0; c < componentColumns(block); ++c) appendColumn(block, values, c, lists[1 + c]);
}

void setPass(const odb_FieldOutput& subset, int invariants) {
    const odb_SequenceFieldBulkData blocks = subset.bulkDataBlocks();
    std::vector<std::vector<double>> lists(7);
    for (int b = 0; b < blocks.size(); ++b) {
        const odb_FieldBulkData& block = blocks[b];
        if (block.precision() == odb_Enum::SINGLE_PRECISION)
            appendSetRows(block, block.data(), lists);
        else
            appendSetRows(block, block.dataDouble(), lists);
    }
    const std::vector<double> characteristic = lists[0];
    for (std::vector<double>& list : lists) reduce(list);
    std::vector<double> invariant;
    for (int i = 0; i < invariants; ++i) {
        invariant = characteristic;
        reduce(invariant);
    }
}

// The nine invariants the set statistics report, where the field offers them.
int invariantCount(const odb_FieldOutput& field) {
    if (std::strcmp(field.name().CStr(), "S") != 0) return 0;
    int count = 0;
    for (int code : {5, 6, 7, 1, 2, 3, 9, 10, 11})
        if (field.validInvariants().isMember(static_cast<odb_Enum::odb_InvariantEnum>(code))) ++count;
    return count;
}

void setPasses(const odb_FieldOutput& field, odb_DiscreteEntity& owner) {
    const int invariants = invariantCount(field);
    for (odb_SetRepository* sets : {&owner.elementSets(false), &owner.nodeSets(false)}) {
        odb_SetRepositoryIT it(*sets);
        for (it.first(); !it.isDone(); it.next())
            setPass(field.getSubset(it.currentValue()), invariants);
    }
}

// Every set of the assembly, its instances and the parts.
void allSetPasses(odb_Odb& odb, const odb_FieldOutput& field) {
    odb_Assembly& assembly = odb.rootAssembly();
    setPasses(field, assembly);
    for (int i = 0; i < assembly.instances().size(); ++i)
        setPasses(field, assembly.instances().at(i).second);
    for (int p = 0; p < odb.parts().size(); ++p) setPasses(field, odb.parts().at(p).second);
}

long long walk(odb_Odb& odb, bool sets) {
    long long largest = 0;
    odb_StepRepository& steps = odb.steps();
    for (int s = 0; s < steps.size(); ++s) {
        const odb_SequenceFrame& frames = steps.at(s).second.frames();
        for (int f = 0; f < frames.size(); ++f) {
            odb_FieldOutputRepository& fields = frames[f].fieldOutputs();
            for (int k = 0; k < fields.size(); ++k) {
                const odb_FieldOutput& field = fields.at(k).second;
                largest = std::max(largest, wholeModel(field));
                if (sets) allSetPasses(odb, field);
            }
        }
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    bool sets = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sets") == 0)
            sets = true;
        else if (std::strcmp(argv[i], "--percentage") == 0 && i + 1 < argc)
            percentage = std::atof(argv[++i]);
        else if (argv[i][0] != '-' && path.empty())
            path = argv[i];
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (path.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        odb_initializeAPI();
        const long long largest = walk(openOdb(path.c_str()), sets);
        odb_finalizeAPI();
        std::cout << "largest field output: " << largest << " bytes\nchecksum: " << checksum << "\n";
    } catch (const nex_Exception& error) {
        std::cerr << "bench_floor: " << error.message() << "\n";
        return 1;
    }
    return 0;
}
