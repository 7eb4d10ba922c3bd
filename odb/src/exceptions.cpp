/*
 * Builds the layer's error messages and raises them as odb_Exception: an index past the end of a
 * sequence, a repository key that is absent, and data asked for in the wrong precision.
 */
#include <string>

#include "detail.h"
#include "odb_Exception.h"
#include "odb_Repository.h"
#include "odb_Sequence.h"

// The mode argument is ignored, and the stored message is returned as it is.
odb_String nex_Exception::message(ZMTBasStringMode) const { return message_; }

namespace odb_detail {

void throwIndexOutOfRange(int index, int size) {
    throw odb_Exception(odb_String("Index " + std::to_string(index) +
                                   " is out of range: there are " + std::to_string(size) +
                                   " items"));
}

void throwMissingKey(const odb_String& key) {
    throw odb_Exception(
        odb_String("The repository holds no member named \"" + std::string(key.CStr()) + "\""));
}

void throwWrongPrecision(bool isDouble) {
    throw odb_Exception(isDouble ? "Data is double precision.  Use dataDouble()"
                                 : "Data is single precision.  Use data()");
}

}  // namespace odb_detail
