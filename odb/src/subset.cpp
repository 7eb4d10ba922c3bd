#include <algorithm>
#include <iterator>

#include "detail.h"

namespace odb_detail {

namespace {

std::uint64_t keyOf(int instance, int label) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(instance)) << 32) |
           static_cast<std::uint32_t>(label);
}

const RawVector<int>* labelsOf(const BlockData& block, bool byElement) {
    const BlockInfo& info = block.meta->info;
    if (!(byElement ? info.hasElementLabels : info.hasNodeLabels)) return nullptr;
    const BlockArrays& arrays = block.loaded(byElement ? kElementLabels : kNodeLabels);
    return byElement ? &arrays.elementLabels : &arrays.nodeLabels;
}

// An element's rows, and a node's, stand together in a block, so the index
// keeps one entry per run of equal labels rather than one per row; the runs
// are ordered by (instance, label) once and looked up by binary search.
std::unique_ptr<RowIndex> buildIndex(const FieldContent& content, bool byElement) {
    auto index = std::make_unique<RowIndex>();
    for (size_t b = 0; b < content.blocks.size(); ++b) {
        const RawVector<int>* labels = labelsOf(content.blocks[b], byElement);
        if (!labels) continue;
        const std::string& name = content.blocks[b].meta->info.instance;
        const int instance =
            index->instances.try_emplace(name, static_cast<int>(index->instances.size()))
                .first->second;
        for (size_t r = 0; r < labels->size(); ++r) {
            if (r == 0 || (*labels)[r] != (*labels)[r - 1])
                index->runs.push_back(
                    {keyOf(instance, (*labels)[r]), rowRef(b, static_cast<int>(r)), 0});
            ++index->runs.back().count;
        }
    }
    if (!std::is_sorted(index->runs.begin(), index->runs.end()))
        std::sort(index->runs.begin(), index->runs.end());
    index->runs.shrink_to_fit();
    return index;
}

using RunIt = std::vector<RowIndex::Run>::const_iterator;

// The first run at or after `from` whose key is not below `key`, found by
// steps that double from `from`: a set's labels mostly come in the order of
// the runs, so each search costs the distance to the next label, not the log
// of the model.
RunIt firstRunFrom(RunIt from, RunIt end, std::uint64_t key) {
    const RowIndex::Run probe{key, 0, 0};
    std::ptrdiff_t step = 1;
    RunIt low = from;
    while (end - low > step && low[step - 1] < probe) {
        low += step;
        step *= 2;
    }
    return std::lower_bound(low, low + std::min(step, end - low), probe);
}

void collect(const RowIndex& index, const std::string& instance, const std::vector<int>& labels,
             std::vector<RowRef>& rows) {
    const auto named = index.instances.find(instance);
    if (named == index.instances.end()) return;
    RunIt run = index.runs.begin();
    std::uint64_t last = 0;
    for (int label : labels) {
        const std::uint64_t key = keyOf(named->second, label);
        run = firstRunFrom(key >= last ? run : index.runs.begin(), index.runs.end(), key);
        last = key;
        for (; run != index.runs.end() && run->key == key; ++run)
            for (RowRef row = run->first; row < run->first + run->count; ++row) rows.push_back(row);
    }
}

// The rows of the set's members, in row order and each once. Sets usually list
// their labels in the order of the data, so the sort is mostly skipped.
std::vector<RowRef> matchingRows(const FieldContent& content, const SetData& set) {
    const RowIndex& index = content.index(set.elementSet);
    std::vector<RowRef> rows;
    for (const odbw::SetMember& member : set.members) {
        if (!member.instance.empty())
            collect(index, member.instance, member.labels, rows);
        else
            for (const std::string& instance : set.partInstances)
                collect(index, instance, member.labels, rows);
    }
    if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<RowRef> common(const std::vector<RowRef>& a, const std::vector<RowRef>& b) {
    std::vector<RowRef> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

int elementRuns(const RawVector<int>& labels) {
    int runs = 0;
    for (size_t r = 0; r < labels.size(); ++r)
        if (r == 0 || labels[r] != labels[r - 1]) ++runs;
    return runs;
}

// Copies rows [begin, end) of the subset, all of `block`, into a block of their own.
std::shared_ptr<const BlockMeta> restrictBlock(const BlockData& block, const RowRef* begin,
                                               const RowRef* end, BlockArrays& out) {
    const BlockInfo& info = block.meta->info;
    const BlockArrays& in = block.loaded(kEveryArray);
    const size_t width = static_cast<size_t>(info.width);
    const size_t rows = static_cast<size_t>(end - begin);
    if (block.isDouble())
        out.dataDouble.reserve(rows * width);
    else
        out.data.reserve(rows * width);
    if (info.hasElementLabels) {
        out.elementLabels.reserve(rows);
        out.integrationPoints.reserve(rows);
    }
    if (info.hasNodeLabels) out.nodeLabels.reserve(rows);
    for (const RowRef* at = begin; at != end; ++at) {
        const size_t row = static_cast<size_t>(rowOfRef(*at));
        if (block.isDouble())
            out.dataDouble.insert(out.dataDouble.end(), in.dataDouble.begin() + row * width,
                                  in.dataDouble.begin() + (row + 1) * width);
        else
            out.data.insert(out.data.end(), in.data.begin() + row * width,
                            in.data.begin() + (row + 1) * width);
        if (info.hasElementLabels) {
            out.elementLabels.push_back(in.elementLabels[row]);
            out.integrationPoints.push_back(in.integrationPoints[row]);
        }
        if (info.hasNodeLabels) out.nodeLabels.push_back(in.nodeLabels[row]);
    }
    auto meta = std::make_shared<BlockMeta>(*block.meta);
    meta->info.length = static_cast<int>(end - begin);
    meta->info.numberOfElements = info.numberOfElements == 0 ? 0 : elementRuns(out.elementLabels);
    return meta;
}

}  // namespace

const RowIndex& FieldContent::index(bool byElement) const {
    load(kEveryArray);
    std::unique_ptr<RowIndex>& slot = byElement ? elementIndex : nodeIndex;
    if (!slot) slot = buildIndex(*this, byElement);
    return *slot;
}

std::shared_ptr<const FieldContent> subsetContent(const RowRefs& subset) {
    const FieldContent& whole = *subset.content;
    std::vector<std::shared_ptr<const BlockMeta>> metas;
    std::vector<BlockArrays> arrays;
    const RowRef* at = subset.rows.data();
    const RowRef* last = at + subset.rows.size();
    for (size_t b = 0; b < whole.blocks.size(); ++b) {
        const RowRef* first = at;
        while (at != last && blockOfRef(*at) == b) ++at;
        if (at == first) continue;
        arrays.emplace_back();
        metas.push_back(restrictBlock(whole.blocks[b], first, at, arrays.back()));
    }
    auto content = std::make_shared<FieldContent>(whole.meta, metas, FileAddress{});
    for (size_t b = 0; b < arrays.size(); ++b) content->blocks[b].arrays = std::move(arrays[b]);
    content->loadedKinds = kEveryArray;
    return content;
}

std::shared_ptr<const RowRefs> subsetRowsOf(const FieldSource& within, const SetData& set) {
    const std::shared_ptr<const RowRefs> parent = within.rows();
    auto rows = std::make_shared<RowRefs>();
    rows->content = parent->content;
    rows->all = false;
    rows->rows = matchingRows(*parent->content, set);
    if (!parent->all) rows->rows = common(parent->rows, rows->rows);
    return rows;
}

}  // namespace odb_detail

// The subset keeps its own copy of the set's members: its rows are found only
// when its values or blocks are first asked for, so a subset that is never
// asked for them reads nothing.
odb_FieldOutput odb_FieldOutput::getSubset(const odb_Set& set) const {
    const odb_detail::FieldSource& source = odb_detail::sourceOrEmpty(source_);
    auto subset = std::make_shared<odb_detail::FieldSource>();
    subset->meta = source.meta;
    subset->within =
        source_ ? source_ : std::shared_ptr<const odb_detail::FieldSource>(source_, &source);
    subset->set = std::make_shared<const odb_detail::SetData>(set.members());
    return odb_FieldOutput(std::move(subset));
}
