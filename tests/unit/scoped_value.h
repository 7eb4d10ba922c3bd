#ifndef TESTS_SCOPED_VALUE_H
#define TESTS_SCOPED_VALUE_H

// Process-wide flags set for one test and put back after it, so that tests
// in one binary don't see each other's configuration.

/// Sets `variable` to `value` and gives it back its old value when it goes.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& variable, T value) : variable_(variable), saved_(variable) { variable_ = value; }
    ~ScopedValue() { variable_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    T saved_;
};

#endif
