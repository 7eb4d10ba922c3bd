#ifndef ODB_EXCEPTION_H
#define ODB_EXCEPTION_H

#include "odb_String.h"

/// How a message text is to be handed back; the default, made from false, is
/// the plain text.
class ZMTBasStringMode {
public:
    explicit ZMTBasStringMode(bool wide = false) : wide_(wide) {}
    bool wide() const { return wide_; }

private:
    bool wide_;
};

/// Base of every exception the API raises.
class nex_Exception {
public:
    explicit nex_Exception(const odb_String& message) : message_(message) {}
    virtual ~nex_Exception() = default;
    /// The message text, without a line break at its end.
    virtual odb_String message(ZMTBasStringMode mode = ZMTBasStringMode(false)) const;

private:
    odb_String message_;
};

/// Raised for every failure of the database layer: a file that can't be read
/// or is malformed, a call out of order, data asked for in the wrong precision.
class odb_Exception : public nex_Exception {
public:
    using nex_Exception::nex_Exception;
};

#endif
