#pragma once

#include "platform/db/SqlTree.h"

#include <QString>

namespace platform::db {

// Names every select-list item without an alias as Oracle names it, so that
// PostgreSQL returns Oracle's column names (it would say "?column?" or name a
// call after its function) and a statement wrapped around this one can refer
// to them. Works through every nesting level.
class SelectListNamer {
public:
    static void rewrite(SqlNodes& nodes);

private:
    // A column by its name, anything else by its text in upper case without
    // blanks ("a.codigo + 1" is "A.CODIGO+1").
    static QString oracleName(const SqlNodes& item);
    static int nameList(const SqlNodes& nodes, int selectIndex, SqlNodes& out);
    static bool needsName(const SqlNodes& item);
};

} // namespace platform::db
