#ifndef ODB_EXCEPTION_H
#define ODB_EXCEPTION_H

#include <exception>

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

/// Base of every exception the API raises. It is a std::exception too, so
/// that code which knows nothing of the API (a test framework) can say why.
class nex_Exception : public std::exception {
public:
    explicit nex_Exception(const odb_String& message) : message_(message) {}
    /// The message text, without a line break at its end.
    virtual odb_String message(ZMTBasStringMode mode = ZMTBasStringMode(false)) const;
    /// The plain message text, as message() gives it.
    const char* what() const noexcept override { return message_.CStr(); }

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
