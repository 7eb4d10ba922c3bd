/*
 * Opens a database, reports whether it needs upgrading, and upgrades it to a new file. Each entry
 * point first passes the path to requireStarted, then hands the path to the storage layer.
 */
#include <string>

#include "lifecycle.h"
#include "odb_Odb.h"
#include "storage.h"

namespace {

const std::string kExtension = ".odb";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

odb_Odb& openOdb(const odb_String& path, bool, bool, ZMTBasStringMode) {
    odb_detail::requireStarted(path.CStr());
    return odb_detail::openFromStorage(odb_detail::openStorage(path.CStr()));
}

bool isUpgradeRequiredForOdb(const odb_String& path, ZMTBasStringMode) {
    odb_detail::requireStarted(path.CStr());
    // An upgrade is required exactly when the stored format version is below the current one.
    return odb_detail::storageVersion(path.CStr()) < odbw::kCurrentVersion;
}

void upgradeOdb(const odb_String& source, const odb_String& target, ZMTBasStringMode) {
    odb_detail::requireStarted(source.CStr());
    std::string name = target.CStr();
    // The ending is added only when missing and is compared case-sensitively: "out" becomes
    // "out.odb", "out.odb" stays, "out.ODB" becomes "out.ODB.odb".
    if (!endsWith(name, kExtension)) name += kExtension;
    odb_detail::upgradeStorage(source.CStr(), name);
}
