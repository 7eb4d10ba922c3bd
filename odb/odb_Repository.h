#ifndef ODB_REPOSITORY_H
#define ODB_REPOSITORY_H

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "odb_Exception.h"
#include "odb_Sequence.h"

namespace odb_detail {
/// Raises the exception for a key that a repository does not hold.
[[noreturn]] void throwMissingKey(const odb_String& key);
}  // namespace odb_detail

/// Members stored under their names, given back in the order in which they
/// were added.
template <class T>
class odb_Repository {
public:
    int size() const { return static_cast<int>(items_.size()); }
    bool isMember(const odb_String& key) const { return index_.count(key.CStr()) != 0; }
    /// The member stored under `key`; raises odb_Exception when there is none.
    T& operator[](const odb_String& key) { return items_[find(key)].second; }
    const T& operator[](const odb_String& key) const { return items_[find(key)].second; }
    T& get(const odb_String& key) { return (*this)[key]; }
    const T& constGet(const odb_String& key) const { return (*this)[key]; }

    /// Adds a member at the end; the layer itself fills repositories.
    void add(const odb_String& key, T item) {
        index_.emplace(key.CStr(), static_cast<int>(items_.size()));
        items_.emplace_back(key, std::move(item));
    }

    /// Member `position` in the order added; raises odb_Exception outside 0 to size() - 1.
    const std::pair<odb_String, T>& at(int position) const { return items_[checked(position)]; }
    std::pair<odb_String, T>& at(int position) { return items_[checked(position)]; }

private:
    int checked(int position) const {
        if (position < 0 || position >= size()) odb_detail::throwIndexOutOfRange(position, size());
        return position;
    }
    int find(const odb_String& key) const {
        auto it = index_.find(key.CStr());
        if (it == index_.end()) odb_detail::throwMissingKey(key);
        return it->second;
    }

    std::vector<std::pair<odb_String, T>> items_;
    std::unordered_map<std::string, int> index_;
};

/// Walks a repository in its order: first(), then while !isDone() the current
/// member, then next().
template <class T>
class odb_RepositoryIterator {
public:
    explicit odb_RepositoryIterator(const odb_Repository<T>& repository)
        : repository_(&repository) {}
    void first() { position_ = 0; }
    bool isDone() const { return position_ >= repository_->size(); }
    const odb_String& currentKey() const { return repository_->at(position_).first; }
    const T& currentValue() const { return repository_->at(position_).second; }
    void next() { ++position_; }

private:
    const odb_Repository<T>* repository_;
    int position_ = 0;
};

#endif
