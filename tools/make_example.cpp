// Writes "example.odb" and "example.cfg" into the directory given on the
// command line: a bar of ten brick elements, clamped at one end, loaded from a
// preload to its full load in a first step and unloaded in a second. `make demo` runs quarnex on them. The
// file is also meant as a short example of building a database with the
// writer of odb_Writer.h.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "odb_Enum.h"
#include "odb_Exception.h"
#include "odb_Writer.h"

namespace {

using namespace odb_Enum;

constexpr int kElements = 10;                // elements 1..10 along x, one unit long each
constexpr int kNodes = 4 * (kElements + 1);  // four corner nodes per cross-section

// Node n lies in cross-section (n - 1) / 4, at x = that index.
double nodeX(int node) { return double((node - 1) / 4); }

std::vector<int> labels(int first, int last) {
    std::vector<int> result;
    for (int label = first; label <= last; ++label) result.push_back(label);
    return result;
}

// A block with one row per element of the instance, at one integration point.
odbw::Block elementBlock(int position, int width) {
    odbw::Block block;
    block.position = position;
    block.instance = "PLATE-1";
    block.baseElementType = "C3D8R";
    block.length = kElements;
    block.width = width;
    block.numberOfElements = kElements;
    block.elementLabels = labels(1, kElements);
    block.integrationPoints.assign(kElements, 1);
    return block;
}

// A field output of one block, located where its block is.
odbw::FieldOutput fieldOutput(const char* name, const char* description, int type,
                              std::vector<std::string> componentLabels,
                              std::vector<int> validInvariants, const odbw::Block& block) {
    return {name, description, type, componentLabels, validInvariants, false, {block.position},
            {block}};
}

// Stress growing with the load factor: bending along the bar, some transverse
// stress and shear.
odbw::FieldOutput stress(double load) {
    odbw::Block block = elementBlock(INTEGRATION_POINT, 6);
    for (int element = 1; element <= kElements; ++element) {
        const float s[6] = {float(load * 100 * (kElements + 1 - element)),
                            float(load * 20 * element), float(load * 5),
                            float(load * 30), 0.0f, float(load * -10)};
        block.data.insert(block.data.end(), s, s + 6);
    }
    return fieldOutput("S", "Stress components", TENSOR_FULL_3D,
                       {"S11", "S22", "S33", "S12", "S13", "S23"},
                       {MISES, MAX_PRINCIPAL, MID_PRINCIPAL, MIN_PRINCIPAL, TRESCA, PRESS, INV3},
                       block);
}

// Nodal displacement: stretching along the bar and a bending deflection.
odbw::FieldOutput displacement(double load) {
    odbw::Block block;
    block.position = NODAL;
    block.instance = "PLATE-1";
    block.length = kNodes;
    block.width = 3;
    block.nodeLabels = labels(1, kNodes);
    for (int node = 1; node <= kNodes; ++node) {
        const double x = nodeX(node);
        const float u[3] = {float(load * 0.01 * x), float(load * 0.002 * x * x), 0.0f};
        block.data.insert(block.data.end(), u, u + 3);
    }
    return fieldOutput("U", "Spatial displacement", VECTOR, {"U1", "U2", "U3"}, {MAGNITUDE},
                       block);
}

// One value per element: the volume, which grows a little under the load.
odbw::FieldOutput volume(double load) {
    odbw::Block block = elementBlock(WHOLE_ELEMENT, 1);
    for (int element = 1; element <= kElements; ++element)
        block.data.push_back(float(1.0 + load * 0.001 * (kElements + 1 - element)));
    return fieldOutput("EVOL", "Element volume", SCALAR, {}, {}, block);
}

odbw::Frame frame(int increment, double stepTime, double load) {
    char description[64];
    std::snprintf(description, sizeof description, "Increment %6d: Step Time = %10.4f",
                  increment, stepTime);
    return {description, increment, {stress(load), displacement(load), volume(load)}};
}

// A history output of (step time, value) samples, the value linear in the load.
odbw::HistoryOutput history(const std::string& name, const std::vector<double>& loads,
                            double full) {
    odbw::HistoryOutput output{name, {}};
    for (size_t i = 0; i < loads.size(); ++i)
        output.samples.push_back({float(double(i) / (loads.size() - 1)), float(full * loads[i])});
    return output;
}

// A step with one frame per load factor and two history regions: the whole
// assembly (no node, no element) and a node at the tip.
odbw::Step step(const std::string& name, const std::vector<double>& loads) {
    odbw::Step step;
    step.name = name;
    step.mass = 78.5;
    step.massCenter = {5.0, 0.5, 0.5};
    step.inertiaAboutCenter = {13.083, 660.71, 660.71, 0.0, 0.0, 0.0};
    step.inertiaAboutOrigin = {52.333, 2642.8, 2642.8, -196.25, -196.25, -19.625};

    odbw::HistoryRegion assembly{"Assembly ASSEMBLY", "Output at assembly ASSEMBLY", {}, {}};
    assembly.outputs = {history("ALLIE", loads, 12.5), history("ALLKE", loads, 0.0)};
    odbw::HistoryRegion tip{"Node PLATE-1.44", "Output at part instance PLATE-1 node 44", {}, {}};
    tip.point.node = kNodes;
    tip.outputs = {history("U1", loads, 0.1), history("RF2", loads, 150.0)};
    step.historyRegions = {assembly, tip};

    for (size_t i = 0; i < loads.size(); ++i)
        step.frames.push_back(frame(int(i), double(i) / (loads.size() - 1), loads[i]));
    return step;
}

odbw::Database example() {
    odbw::Database db;
    db.name = "example";
    db.parts = {{"PLATE",
                 {{"CLAMPED_END", {{"", {1}}}}},
                 {{"TIP", {{"", labels(kNodes - 3, kNodes)}}}}}};
    db.assembly.instances = {{"PLATE-1", "PLATE",
                              {{"MIDDLE", {{"PLATE-1", labels(4, 7)}}}},
                              {{"LOADED", {{"PLATE-1", labels(kNodes - 3, kNodes)}}}}}};
    db.assembly.elementSets = {{"ALL_ELEMENTS", {{"PLATE-1", labels(1, kElements)}}}};
    db.assembly.nodeSets = {{"SUPPORT", {{"PLATE-1", labels(1, 4)}}}};
    db.steps = {step("Step-1", {0.2, 0.6, 1.0}), step("Step-2", {1.0, 0.25})};
    return db;
}

// Keywords count from the "ODB EXTRACTIONS" line on; the line above it is free text.
const char* const kConfiguration =
    "Example configuration of quarnex: every keyword below is switched on.\n"
    "ODB EXTRACTIONS\n"
    "EXTRACT_MASS\n"
    "EXTRACT_HISTORY\n"
    "MINMAX_HISTORY\n"
    "EXTRACT_FIELD\n"
    "EXTRACT_STRESS\n"
    "EXTRACT_SPATIAL\n"
    "EXTRACT_ELEMENT\n"
    "EXTRACT_FIELD_SETS\n"
    "ENGINEERING_MAX\n"
    "ENGINEERING_MIN\n"
    "PERCENTAGE=20\n"
    "TENSOR_INVARIANTS\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_example OUTPUT_DIRECTORY\n";
        return 2;
    }
    const std::string dir = argv[1];
    try {
        odbw::writeOdb(dir + "/example.odb", example());
    } catch (const nex_Exception& e) {
        std::cerr << "**ERROR** " << e.message() << "\n";
        return 1;
    }
    std::ofstream config(dir + "/example.cfg");
    config << kConfiguration;
    config.close();
    if (!config) {
        std::cerr << "**ERROR** cannot write " << dir << "/example.cfg\n";
        return 1;
    }
    return 0;
}
