#ifndef ODB_STEP_H
#define ODB_STEP_H

#include <memory>

#include "odb_Field.h"
#include "odb_History.h"
#include "odb_Sequence.h"
#include "odb_String.h"

namespace odb_detail {
struct FrameData;
struct StepData;
}  // namespace odb_detail

/// One frame of a step: a description, an increment number and its field
/// outputs. Copies share the same field outputs.
class odb_Frame {
public:
    odb_Frame() = default;
    explicit odb_Frame(std::shared_ptr<odb_detail::FrameData> data);
    odb_String description() const;
    int incrementNumber() const;
    odb_FieldOutputRepository& fieldOutputs() const;

private:
    std::shared_ptr<odb_detail::FrameData> data_;
};

using odb_SequenceFrame = odb_Sequence<odb_Frame>;

/// One step: its name, mass properties, history regions and frames. A mass of
/// exactly -1.0 means the step has none. Copies share the same contents.
class odb_Step {
public:
    odb_Step() = default;
    explicit odb_Step(std::shared_ptr<odb_detail::StepData> data);
    odb_String name() const;
    double mass() const;
    odb_SequenceDouble massCenter() const;
    odb_SequenceDouble inertiaAboutCenter() const;
    odb_SequenceDouble inertiaAboutOrigin() const;
    odb_HistoryRegionRepository& historyRegions() const;
    const odb_SequenceFrame& frames() const;

private:
    std::shared_ptr<odb_detail::StepData> data_;
};

using odb_StepRepository = odb_Repository<odb_Step>;
using odb_StepRepositoryIT = odb_RepositoryIterator<odb_Step>;

#endif
