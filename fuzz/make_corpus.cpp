// Writes the database seeds of the fuzz corpus into the directory given on
// the command line: the seed database in the current and the older version,
// and a database without steps.

#include <iostream>
#include <string>

#include "odb_Exception.h"
#include "odb_Writer.h"
#include "seed_database.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_corpus <directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    try {
        odbw::writeOdb(dir + "/model.odb", seedDatabase());
        odbw::writeOdb(dir + "/older.odb", seedDatabase(), odbw::kOlderVersion);
        odbw::Database empty;
        empty.name = "empty";
        odbw::writeOdb(dir + "/empty.odb", empty);
    } catch (const odb_Exception& error) {
        std::cerr << error.message().CStr() << "\n";
        return 1;
    }
    return 0;
}
