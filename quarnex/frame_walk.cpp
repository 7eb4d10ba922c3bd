#include "frame_walk.h"

#include <iostream>

#include "config.h"
#include "field_dispatch.h"
#include "release.h"
#include "set_tags.h"

namespace {

/// What every dispatch call made for one frame shares.
struct FramePass {
    std::ostream& out;
    odb_String stepName;
    int incrementNumber;
};

/// Whether any location of the field output lies on an element face.
bool isElementFaceOutput(const odb_FieldOutput& field) {
    const odb_SequenceFieldLocation locations = field.locations();
    bool onFace = false;
    for (int i = 0; i < locations.size(); ++i)
        if (locations.constGet(i).position() == odb_Enum::ELEMENT_FACE) onFace = true;
    return onFace;
}

/// Set passes come with set statistics or invariants, except for a field
/// output on element faces.
bool getsSetPasses(const odb_FieldOutput& field) {
    if (!extract_field_sets && !tensor_invariants) return false;
    if constexpr (kSkipsSetsOfElementFaceFields)
        return !isElementFaceOutput(field);
    else
        return true;
}

/// One set pass per set of `sets`, each over its own subset, which lives for
/// that one call.
void passSets(const FramePass& pass, const odb_FieldOutput& field, const odb_SetRepository& sets,
              const char* setTag, const odb_String& ownerPrefix) {
    odb_SetRepositoryIT it(sets);
    for (it.first(); !it.isDone(); it.next()) {
        const odb_Set set = it.currentValue();
        odb_FieldOutput subset = field.getSubset(set);
        odb_String setSuffix = ownerPrefix;
        setSuffix.append(set.name());
        odbE_printField(subset, pass.out, pass.stepName, pass.incrementNumber, setTag, setSuffix);
    }
}

/// The element sets, then the node sets, of one owner.
void passOwnerSets(const FramePass& pass, const odb_FieldOutput& field,
                   const odb_DiscreteEntity& owner, const odb_String& ownerPrefix) {
    passSets(pass, field, owner.elementSets(false), kElementSetTag, ownerPrefix);
    passSets(pass, field, owner.nodeSets(false), kNodeSetTag, ownerPrefix);
}

/// The sets of every member of an instance or part repository, in its order.
template <class Member>
void passMemberSets(const FramePass& pass, const odb_FieldOutput& field,
                    const odb_Repository<Member>& members) {
    odb_RepositoryIterator<Member> it(members);
    for (it.first(); !it.isDone(); it.next()) {
        const Member& member = members[it.currentKey()];
        odb_String ownerPrefix("__");
        ownerPrefix.append(member.name()).append("_");
        passOwnerSets(pass, field, member, ownerPrefix);
    }
}

/// The root assembly's sets, then every instance's, then every part's.
void passAllSets(const FramePass& pass, odb_Odb& odb, const odb_FieldOutput& field) {
    odb_Assembly& root = odb.rootAssembly();
    passOwnerSets(pass, field, root, "__");
    passMemberSets(pass, field, root.instances());
    passMemberSets(pass, field, odb.parts());
}

}  // namespace

void odbE_printFrame(odb_Odb& odb, odb_Frame& frame, std::ostream& out, odb_String stepName) {
    std::cout << "Processing Frame: " << frame.description() << std::endl;
    const FramePass pass{out, stepName, frame.incrementNumber()};
    odb_FieldOutputRepository& fields = frame.fieldOutputs();
    odb_FieldOutputRepositoryIT it(fields);
    for (it.first(); !it.isDone(); it.next()) {
        odb_FieldOutput& field = fields[it.currentKey()];
        odbE_printField(field, out, stepName, pass.incrementNumber, kWholeModelSetTag,
                        odb_String());
        if (getsSetPasses(field)) passAllSets(pass, odb, field);
    }
}
