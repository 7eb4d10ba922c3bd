#ifndef ODB_MODEL_H
#define ODB_MODEL_H

#include <memory>

#include "odb_Repository.h"
#include "odb_String.h"

namespace odb_detail {
struct SetData;
}

/// An element set or a node set: a name and its members, each an instance
/// name with labels (a part's set names no instance).
class odb_Set {
public:
    odb_Set();
    explicit odb_Set(std::shared_ptr<const odb_detail::SetData> data);
    odb_String name() const;
    /// The layer's own view of the members.
    const odb_detail::SetData& members() const { return *data_; }

private:
    std::shared_ptr<const odb_detail::SetData> data_;
};

using odb_SetRepository = odb_Repository<odb_Set>;
using odb_SetRepositoryIT = odb_RepositoryIterator<odb_Set>;

/// What the assembly, its instances and the parts share: a name and two set
/// repositories. The flag of the set calls is accepted and changes nothing.
class odb_DiscreteEntity {
public:
    odb_String name() const { return name_; }
    odb_SetRepository& elementSets(bool internalSets = false) {
        (void)internalSets;
        return elementSets_;
    }
    const odb_SetRepository& elementSets(bool internalSets = false) const {
        (void)internalSets;
        return elementSets_;
    }
    odb_SetRepository& nodeSets(bool internalSets = false) {
        (void)internalSets;
        return nodeSets_;
    }
    const odb_SetRepository& nodeSets(bool internalSets = false) const {
        (void)internalSets;
        return nodeSets_;
    }

    void setName(const odb_String& name) { name_ = name; }

private:
    odb_String name_;
    odb_SetRepository elementSets_;
    odb_SetRepository nodeSets_;
};

/// A part of the model; its sets match every instance of it.
class odb_Part : public odb_DiscreteEntity {};

/// A placed copy of a part.
class odb_Instance : public odb_DiscreteEntity {
public:
    odb_String partName() const { return part_; }
    void setPartName(const odb_String& part) { part_ = part; }

private:
    odb_String part_;
};

using odb_InstanceRepository = odb_Repository<odb_Instance>;
using odb_InstanceRepositoryIT = odb_RepositoryIterator<odb_Instance>;
using odb_PartRepository = odb_Repository<odb_Part>;
using odb_PartRepositoryIT = odb_RepositoryIterator<odb_Part>;

/// The root assembly: its own sets and its part instances.
class odb_Assembly : public odb_DiscreteEntity {
public:
    odb_InstanceRepository& instances() { return instances_; }
    const odb_InstanceRepository& instances() const { return instances_; }

private:
    odb_InstanceRepository instances_;
};

#endif
