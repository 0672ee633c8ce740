#pragma once
// Turns the current row of a query into a record.

#include "core/Ref.h"

namespace SQLite {
class Statement;
}

namespace kobrisk {

/// One parser serves one query; parsers are plain objects made on the caller's stack.
class DataParser {
public:
    virtual ~DataParser() = default;
    /// A new record built from the statement's current row, handed to the autorelease pool, or null.
    virtual kb::Ref* parse(SQLite::Statement& statement) = 0;
};

}  // namespace kobrisk
