#include "odb_Step.h"

#include "detail.h"

// Frames and steps are handles over the shared_ptr passed to their constructors. Each accessor
// reads one member of that FrameData or StepData, so handles sharing the data see the same values.
odb_Frame::odb_Frame(std::shared_ptr<odb_detail::FrameData> data) : data_(std::move(data)) {}

odb_String odb_Frame::description() const { return data_->description; }
int odb_Frame::incrementNumber() const { return data_->incrementNumber; }
// Returns a modifiable reference from a const method, valid while some handle keeps the shared
// data alive; changes made through it reach every handle on that data.
odb_FieldOutputRepository& odb_Frame::fieldOutputs() const { return data_->fieldOutputs; }

odb_Step::odb_Step(std::shared_ptr<odb_detail::StepData> data) : data_(std::move(data)) {}

odb_String odb_Step::name() const { return data_->name; }
double odb_Step::mass() const { return data_->mass; }
odb_SequenceDouble odb_Step::massCenter() const { return data_->massCenter; }
odb_SequenceDouble odb_Step::inertiaAboutCenter() const { return data_->inertiaAboutCenter; }
odb_SequenceDouble odb_Step::inertiaAboutOrigin() const { return data_->inertiaAboutOrigin; }
odb_HistoryRegionRepository& odb_Step::historyRegions() const { return data_->historyRegions; }
const odb_SequenceFrame& odb_Step::frames() const { return data_->frames; }
