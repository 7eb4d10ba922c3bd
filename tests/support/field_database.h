#ifndef TESTS_FIELD_DATABASE_H
#define TESTS_FIELD_DATABASE_H

// Small databases of field outputs for the statistics and walk tests.

#include <string>
#include <vector>

#include "odb_Writer.h"

/// A block on instance PART-1-1 of `values` row after row in `width` columns,
/// in single (0) or double (1) precision. With `elements` > 0 every row has an
/// element label (row r on element r % elements + 1) and an integration
/// point; with 0 every row has a node label (row r on node r + 1).
odbw::Block makeBlock(int type, int width, const std::vector<double>& values, int precision,
                      int elements);

/// Rows of width 6 whose only component is S11 = v, so that their Mises
/// value is |v|.
std::vector<double> uniaxialRows(const std::vector<double>& s11);

/// A field output of `type` described as "Field " + name, at integration
/// points, with the six tensor labels for the tensor kinds and none otherwise.
odbw::FieldOutput makeField(const std::string& name, int type, std::vector<odbw::Block> blocks);

/// Part PART-1 with its instance PART-1-1 and step "Step-1" whose one frame,
/// "Increment 1" with increment number 1, holds `fields`.
odbw::Database oneFrameDatabase(std::vector<odbw::FieldOutput> fields);

#endif
