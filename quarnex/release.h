#ifndef QUARNEX_RELEASE_H
#define QUARNEX_RELEASE_H

// What the API release this build is for changes in the program. The build
// sets QUARNEX_API_RELEASE; each difference has one name here.

#ifndef QUARNEX_API_RELEASE
#define QUARNEX_API_RELEASE 2025
#endif

constexpr int kApiRelease = QUARNEX_API_RELEASE;

/// The three oldest releases start and end the base library around the API.
constexpr bool kStartsBaseLibrary = kApiRelease <= 2018;
/// The two oldest releases give element-face field outputs set passes too.
constexpr bool kSkipsSetsOfElementFaceFields = kApiRelease >= 2018;
/// The two oldest releases count spring elements like any other.
constexpr bool kHasSpringRule = kApiRelease >= 2018;
/// The two oldest releases read components through data() whatever the precision.
constexpr bool kReadsComponentsInTheirPrecision = kApiRelease >= 2018;
/// The two oldest releases guard type 7 set lines like the other tensor kinds.
constexpr bool kTestsEachSurfaceTensorLine = kApiRelease >= 2018;
/// Releases up to 2017 label history keys with the point's region set name.
constexpr bool kLabelsHistoryByRegionSet = kApiRelease <= 2017;

#ifdef _WIN32
constexpr bool kAssertsApiEnded = false;
#else
constexpr bool kAssertsApiEnded = true;
#endif

#endif
