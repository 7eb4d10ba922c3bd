#ifndef ODB_STRING_H
#define ODB_STRING_H

#include <ostream>
#include <string>

/// The API's string type: every name and text the database gives travels as one.
class odb_String {
public:
    odb_String() = default;
    odb_String(const char* text);
    odb_String(const std::string& text);
    /// The decimal text of a number, with a leading "-" when it is negative.
    odb_String(int number);

    /// The text, terminated; valid while the string lives unchanged.
    const char* CStr() const { return text_.c_str(); }
    const char* cStr() const { return text_.c_str(); }
    /// Number of characters.
    int Length() const { return static_cast<int>(text_.size()); }
    /// Position of the first occurrence of `part` at or after `start`; the
    /// string's length when there is none.
    int Find(const odb_String& part, int start = 0) const;
    /// Appends `tail` and returns this string.
    odb_String& append(const odb_String& tail);

    bool operator==(const odb_String& other) const { return text_ == other.text_; }
    bool operator!=(const odb_String& other) const { return text_ != other.text_; }
    bool operator<(const odb_String& other) const { return text_ < other.text_; }

private:
    std::string text_;
};

/// Writes the text unchanged.
std::ostream& operator<<(std::ostream& out, const odb_String& text);

#endif
