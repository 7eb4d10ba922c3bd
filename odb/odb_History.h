#ifndef ODB_HISTORY_H
#define ODB_HISTORY_H

#include <memory>

#include "odb_Model.h"
#include "odb_Repository.h"
#include "odb_Sequence.h"
#include "odb_String.h"

namespace odb_detail {
struct HistoryOutputSource;  // an output's name and its lazily read samples
}

/// A node of a history point; label -1 where the point has none.
class odb_Node {
public:
    explicit odb_Node(int label = -1) : label_(label) {}
    int label() const { return label_; }

private:
    int label_;
};

/// An element of a history point; label -1 where the point has none.
class odb_Element {
public:
    explicit odb_Element(int label = -1) : label_(label) {}
    int label() const { return label_; }

private:
    int label_;
};

/// A section point of a history point; number 0 where the point has none.
class odb_SectionPoint {
public:
    explicit odb_SectionPoint(int number = 0) : number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

/// Where a history region's outputs were recorded.
class odb_HistoryPoint {
public:
    odb_HistoryPoint() = default;
    odb_HistoryPoint(int node, int element, int ipNumber, int sectionPoint, odb_Set region)
        : node_(node),
          element_(element),
          ipNumber_(ipNumber),
          sectionPoint_(sectionPoint),
          region_(std::move(region)) {}
    odb_Node node() const { return odb_Node(node_); }
    odb_Element element() const { return odb_Element(element_); }
    /// 0 where the point has no integration point.
    int ipNumber() const { return ipNumber_; }
    odb_SectionPoint sectionPoint() const { return odb_SectionPoint(sectionPoint_); }
    /// The region set; its name is empty where the point has none.
    odb_Set region() const { return region_; }

private:
    int node_ = -1;
    int element_ = -1;
    int ipNumber_ = 0;
    int sectionPoint_ = 0;
    odb_Set region_;
};

/// One recorded quantity: samples of single-precision values, each of any
/// length. The samples are read when data() is first called.
class odb_HistoryOutput {
public:
    odb_HistoryOutput() = default;
    explicit odb_HistoryOutput(std::shared_ptr<const odb_detail::HistoryOutputSource> source);
    odb_String name() const;
    odb_SequenceSequenceFloat data() const;

private:
    std::shared_ptr<const odb_detail::HistoryOutputSource> source_;
};

using odb_HistoryOutputRepository = odb_Repository<odb_HistoryOutput>;
using odb_HistoryOutputRepositoryIT = odb_RepositoryIterator<odb_HistoryOutput>;

/// A history point with its outputs.
class odb_HistoryRegion {
public:
    odb_String description() const { return description_; }
    odb_HistoryPoint historyPoint() const { return point_; }
    odb_HistoryOutputRepository& historyOutputs() { return outputs_; }
    const odb_HistoryOutputRepository& historyOutputs() const { return outputs_; }

    void setDescription(const odb_String& description) { description_ = description; }
    void setHistoryPoint(const odb_HistoryPoint& point) { point_ = point; }

private:
    odb_String description_;
    odb_HistoryPoint point_;
    odb_HistoryOutputRepository outputs_;
};

using odb_HistoryRegionRepository = odb_Repository<odb_HistoryRegion>;
using odb_HistoryRegionRepositoryIT = odb_RepositoryIterator<odb_HistoryRegion>;

#endif
