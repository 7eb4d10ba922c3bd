#include "odb_History.h"

#include "detail.h"

odb_HistoryOutput::odb_HistoryOutput(std::shared_ptr<const odb_detail::HistoryOutputSource> source)
    : source_(std::move(source)) {}

odb_String odb_HistoryOutput::name() const { return source_ ? source_->name : odb_String(); }

// The samples are read anew on every call: a history output is small, and
// keeping none of them keeps memory to the largest field output.
odb_SequenceSequenceFloat odb_HistoryOutput::data() const {
    if (!source_) return odb_SequenceSequenceFloat();
    const odb_detail::FileAddress& at = source_->address;
    std::vector<std::vector<float>> samples =
        at.reach()->file->readHistory(at.step, at.owner, at.index);
    std::vector<odb_SequenceFloat> sequences;
    sequences.reserve(samples.size());
    for (std::vector<float>& sample : samples) sequences.emplace_back(std::move(sample));
    return odb_SequenceSequenceFloat(std::move(sequences));
}
