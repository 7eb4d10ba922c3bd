/*
 * Wraps a std::string. A null C string becomes empty, and an int becomes its decimal text.
 */
#include "odb_String.h"

odb_String::odb_String(const char* text) : text_(text ? text : "") {}

odb_String::odb_String(const std::string& text) : text_(text) {}

odb_String::odb_String(int number) : text_(std::to_string(number)) {}

// Returns Length() rather than a negative value when `part` is absent, and a negative `start`
// counts as 0. For example, "abc".Find("z") gives 3.
int odb_String::Find(const odb_String& part, int start) const {
    if (start < 0) start = 0;
    const std::string::size_type at =
        text_.find(part.text_, static_cast<std::string::size_type>(start));
    return at == std::string::npos ? Length() : static_cast<int>(at);
}

odb_String& odb_String::append(const odb_String& tail) {
    text_ += tail.text_;
    return *this;
}

std::ostream& operator<<(std::ostream& out, const odb_String& text) { return out << text.CStr(); }
