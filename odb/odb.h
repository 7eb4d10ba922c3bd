#ifndef ODB_H
#define ODB_H

/// Everything the program may use of the output-database API.
#include "odb_Enum.h"
#include "odb_Exception.h"
#include "odb_Field.h"
#include "odb_History.h"
#include "odb_Model.h"
#include "odb_Odb.h"
#include "odb_Repository.h"
#include "odb_Sequence.h"
#include "odb_Step.h"
#include "odb_String.h"

#endif
