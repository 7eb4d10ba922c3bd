#include "open_database.h"

OpenDatabase::OpenDatabase(const odbw::Database& database) {
    dir_.writeDatabase("model.odb", database);
    odb_initializeAPI();
    try {
        odb_ = &openOdb(odb_String(dir_.file("model.odb")));
    } catch (...) {
        odb_finalizeAPI();
        throw;
    }
}

OpenDatabase::~OpenDatabase() {
    odb_->close();
    odb_finalizeAPI();
}
