#pragma once

#include <QStringList>

// The statement of a screen, kept as a resource beside its code
// (":/FOLDER/sql/NAME.sql"). A resource that cannot be read raises
// platform::Error naming it.
QStringList statementLines(const QString& name, const QString& folder);
