#include "field_fixture.h"

#include "config.h"
#include "statistics_values.h"

odbw::FieldOutput makeField(int type, std::vector<odbw::Block> blocks) {
    return makeField("F", type, std::move(blocks));
}

OpenField::OpenField(const odbw::FieldOutput& field) : name_(field.name) {
    dir_.writeDatabase("model.odb", oneFrameDatabase({field}));
    odb_initializeAPI();
    odb_ = &openOdb(odb_String(dir_.file("model.odb")));
}

OpenField::~OpenField() { odb_->close(); }

odb_FieldOutput& OpenField::field() {
    // Frames share their field outputs with every copy.
    odb_Frame frame = odb_->steps()["Step-1"].frames()[0];
    return frame.fieldOutputs()[name_];
}

void resetProgramState() {
    resetConfiguration();
    for (double* value : {&bulkmax, &bulkmin, &bulkEnggMax, &bulkEnggMin, &vecXMax, &vecXMin,
                          &vecXEnggMax, &vecXEnggMin, &vecYMax, &vecYMin, &vecYEnggMax,
                          &vecYEnggMin, &vecZMax, &vecZMin, &vecZEnggMax, &vecZEnggMin})
        *value = 0.0;
    for (int slot = 0; slot < 6; ++slot)
        *tensorMax[slot] = *tensorMin[slot] = *tensorEnggMax[slot] = *tensorEnggMin[slot] = 0.0;
}
