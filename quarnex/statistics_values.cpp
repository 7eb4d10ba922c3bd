/*
 * Holds the process-wide statistics and converts them to and from plain structs. The pointer
 * tables reach each component's four values by component index or slot index, so that readGroup
 * and writeGroup can copy a GroupValues in loops. carriedComponentStatistics and
 * publishComponentStatistics cover every vector and tensor group, and the block functions add the
 * bulk quantity on top.
 */
#include "statistics_values.h"


// Being static-storage doubles, these all hold 0 until something publishes into them.
double bulkmax, bulkmin, bulkEnggMax, bulkEnggMin;

double vecXMax, vecXMin, vecXEnggMax, vecXEnggMin;
double vecYMax, vecYMin, vecYEnggMax, vecYEnggMin;
double vecZMax, vecZMin, vecZEnggMax, vecZEnggMin;

double S11Max, S11Min, S11EnggMax, S11EnggMin;
double S22Max, S22Min, S22EnggMax, S22EnggMin;
double S33Max, S33Min, S33EnggMax, S33EnggMin;
double S12Max, S12Min, S12EnggMax, S12EnggMin;
double S13Max, S13Min, S13EnggMax, S13EnggMin;
double S23Max, S23Min, S23EnggMax, S23EnggMin;

// Holds null pointers until a set pass points them at the tensor maxima.
double* tensorCompPtr[6];

double* const vectorMax[3] = {&vecXMax, &vecYMax, &vecZMax};
double* const vectorMin[3] = {&vecXMin, &vecYMin, &vecZMin};
double* const vectorEnggMax[3] = {&vecXEnggMax, &vecYEnggMax, &vecZEnggMax};
double* const vectorEnggMin[3] = {&vecXEnggMin, &vecYEnggMin, &vecZEnggMin};

// The order of this table fixes which process-wide value each slot index reads and writes, so it
// must stay 11, 22, 33, 12, 13, 23 to match ComponentStatistics.tensor.
double* const tensorMax[6] = {&S11Max, &S22Max, &S33Max, &S12Max, &S13Max, &S23Max};
double* const tensorMin[6] = {&S11Min, &S22Min, &S33Min, &S12Min, &S13Min, &S23Min};
double* const tensorEnggMax[6] = {&S11EnggMax, &S22EnggMax, &S33EnggMax,
                                  &S12EnggMax, &S13EnggMax, &S23EnggMax};
double* const tensorEnggMin[6] = {&S11EnggMin, &S22EnggMin, &S33EnggMin,
                                  &S12EnggMin, &S13EnggMin, &S23EnggMin};

namespace {

GroupValues readGroup(double* const max, double* const min, double* const enggMax,
                      double* const enggMin) {
    return {{*max, *min}, {*enggMax, *enggMin}};
}

void writeGroup(const GroupValues& values, double* const max, double* const min,
                double* const enggMax, double* const enggMin) {
    *max = values.range.max;
    *min = values.range.min;
    *enggMax = values.engg.max;
    *enggMin = values.engg.min;
}

}  // namespace

ComponentStatistics carriedComponentStatistics() {
    ComponentStatistics statistics;
    for (int c = 0; c < 3; ++c)
        statistics.vector[c] =
            readGroup(vectorMax[c], vectorMin[c], vectorEnggMax[c], vectorEnggMin[c]);
    for (int s = 0; s < kSlotCount; ++s)
        statistics.tensor[s] =
            readGroup(tensorMax[s], tensorMin[s], tensorEnggMax[s], tensorEnggMin[s]);
    return statistics;
}

// Overwrites all four values of every group, so a caller that changes only some of them starts
// from carriedComponentStatistics, as publishPass does.
void publishComponentStatistics(const ComponentStatistics& statistics) {
    for (int c = 0; c < 3; ++c)
        writeGroup(statistics.vector[c], vectorMax[c], vectorMin[c], vectorEnggMax[c],
                   vectorEnggMin[c]);
    for (int s = 0; s < kSlotCount; ++s)
        writeGroup(statistics.tensor[s], tensorMax[s], tensorMin[s], tensorEnggMax[s],
                   tensorEnggMin[s]);
}

void publishBlockResults(const BlockResults& results) {
    writeGroup(results.quantity, &bulkmax, &bulkmin, &bulkEnggMax, &bulkEnggMin);
    publishComponentStatistics(results.components);
}

// Reads the components as they stand now, so a set pass that published after the last block shows
// through here.
BlockResults publishedBlockResults() {
    return {readGroup(&bulkmax, &bulkmin, &bulkEnggMax, &bulkEnggMin),
            carriedComponentStatistics()};
}

// The start values are those of a default-constructed GroupValues.
void startComponentStatistics() { publishComponentStatistics(ComponentStatistics()); }
