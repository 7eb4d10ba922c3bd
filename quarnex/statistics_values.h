#ifndef QUARNEX_STATISTICS_VALUES_H
#define QUARNEX_STATISTICS_VALUES_H

// Process-wide values through which the statistics hand results on; each is
// read right after the call that set it. All start at 0. A pass reads the
// values it carries on once at its start and publishes its results once at
// its end; in between it works on the plain structs below.

#include "component_slots.h"
#include "result_lines.h"

/// Results of one bulk-data block.
extern double bulkmax, bulkmin, bulkEnggMax, bulkEnggMin;

/// Vector components 1, 2, 3. In a set pass the maxima hold the components of
/// the value last extracted; in the whole-model pass running extremes.
extern double vecXMax, vecXMin, vecXEnggMax, vecXEnggMin;
extern double vecYMax, vecYMin, vecYEnggMax, vecYEnggMin;
extern double vecZMax, vecZMin, vecZEnggMax, vecZEnggMin;

/// Tensor components in slot order 11, 22, 33, 12, 13, 23.
extern double S11Max, S11Min, S11EnggMax, S11EnggMin;
extern double S22Max, S22Min, S22EnggMax, S22EnggMin;
extern double S33Max, S33Min, S33EnggMax, S33EnggMin;
extern double S12Max, S12Min, S12EnggMax, S12EnggMin;
extern double S13Max, S13Min, S13EnggMax, S13EnggMin;
extern double S23Max, S23Min, S23EnggMax, S23EnggMin;

/// Points at S11Max ... S23Max during a set pass.
extern double* tensorCompPtr[6];

/// The same vector statistics by component index 0 to 2, for loops over
/// components.
extern double* const vectorMax[3];
extern double* const vectorMin[3];
extern double* const vectorEnggMax[3];
extern double* const vectorEnggMin[3];

/// The same tensor statistics by slot index 0 to 5, for loops over slots.
extern double* const tensorMax[6];
extern double* const tensorMin[6];
extern double* const tensorEnggMax[6];
extern double* const tensorEnggMin[6];

/// The statistics of every vector component and tensor slot, apart from the
/// process-wide values.
struct ComponentStatistics {
    GroupValues vector[3];           // components 1, 2, 3
    GroupValues tensor[kSlotCount];  // slots 11, 22, 33, 12, 13, 23
};

/// What one bulk-data block's statistics hand on: the characteristic quantity
/// (bulkmax, bulkmin, bulkEnggMax, bulkEnggMin) and the component statistics.
struct BlockResults {
    GroupValues quantity;
    ComponentStatistics components;
};

/// The component statistics as the process-wide values hold them.
ComponentStatistics carriedComponentStatistics();
/// Sets every process-wide component statistic from `statistics`.
void publishComponentStatistics(const ComponentStatistics& statistics);

/// Sets bulkmax ... bulkEnggMin and the component statistics from `results`.
void publishBlockResults(const BlockResults& results);
/// What the last block's statistics published.
BlockResults publishedBlockResults();

/// Every vector and tensor component statistic at its start: maxima at the
/// lowest finite double, minima at the highest. A field output's whole-model
/// component statistics start there, so nothing of an earlier pass stays.
void startComponentStatistics();

#endif
