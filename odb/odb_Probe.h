#ifndef ODB_PROBE_H
#define ODB_PROBE_H

// Counters of the API's life cycle, for the tests of the program's start and
// end. The program itself never reads them.
namespace odb_probe {

int initializeCalls();
int finalizeCalls();
int baseInitializeCalls();
int baseFinalizeCalls();
/// How many field outputs have had their data read since the API started.
int fieldDataReads();

}  // namespace odb_probe

#endif
