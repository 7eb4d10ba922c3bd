/*
 * Builds small in-memory databases for tests: blocks on instance PART-1-1, tensor rows with only
 * S11 set, field outputs, and a database whose one step and frame hold the given fields.
 */
#include "field_database.h"

odbw::Block makeBlock(int type, int width, const std::vector<double>& values, int precision,
                      int elements) {
    odbw::Block block;
    block.type = type;
    block.instance = "PART-1-1";
    block.baseElementType = "C3D8";
    block.precision = precision;
    block.width = width;
    // Rows are values.size() / width with any remainder dropped, so 13 values in width 6 give 2
    // rows; width 0 gives 0 rows rather than a division by zero.
    block.length = width > 0 ? static_cast<int>(values.size()) / width : 0;
    if (precision == 0)
        block.data.assign(values.begin(), values.end());
    else
        block.dataDouble = values;
    block.numberOfElements = elements;
    for (int row = 0; row < block.length; ++row) {
        if (elements > 0) {
            // Rows cycle through the elements: with 2 elements, rows 0, 1, 2, 3 go to elements 1,
            // 2, 1, 2, each at integration point 1.
            block.elementLabels.push_back(row % elements + 1);
            block.integrationPoints.push_back(1);
        } else {
            block.nodeLabels.push_back(row + 1);
        }
    }
    // Element rows get position 3 and node rows position 1.
    block.position = elements > 0 ? 3 : 1;
    return block;
}

std::vector<double> uniaxialRows(const std::vector<double>& s11) {
    std::vector<double> values;
    for (double v : s11) values.insert(values.end(), {v, 0, 0, 0, 0, 0});
    return values;
}

odbw::FieldOutput makeField(const std::string& name, int type, std::vector<odbw::Block> blocks) {
    odbw::FieldOutput field;
    field.name = name;
    field.description = "Field " + name;
    field.type = type;
    // Types 5 and above get the six tensor component labels; lower types get none.
    if (type >= 5) field.componentLabels = {"S11", "S22", "S33", "S12", "S13", "S23"};
    field.locations = {3};
    field.blocks = std::move(blocks);
    return field;
}

odbw::Database oneFrameDatabase(std::vector<odbw::FieldOutput> fields) {
    odbw::Database database;
    database.name = "fields";
    database.parts.push_back({"PART-1", {}, {}});
    database.assembly.instances.push_back({"PART-1-1", "PART-1", {}, {}});
    odbw::Frame frame;
    frame.description = "Increment 1";
    frame.incrementNumber = 1;
    frame.fieldOutputs = std::move(fields);
    odbw::Step step;
    step.name = "Step-1";
    step.frames.push_back(frame);
    database.steps.push_back(step);
    return database;
}
