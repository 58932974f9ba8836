#pragma once

#include <QStringList>

// The statement of a screen, kept as a resource beside its code (":/FOLDER/sql/NAME.sql").
// "&NAME" outside literals and comments stands for the text of the resource
// NAME of the same folder: a condition that several statements share. A
// resource that cannot be read raises platform::Error naming it.
QStringList statementLines(const QString& name, const QString& folder = QStringLiteral("check"));
