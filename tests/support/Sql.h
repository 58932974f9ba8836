#pragma once

#include <QStringList>
#include <QVariantMap>
#include <functional>

// Statements in Oracle text on the module's database "Data_Base", for tests.
// A parameter value binds by its type; a null double binds as a null number.
namespace testsql {

// All rows, each as its columns' text joined by tabs.
QStringList rows(const QString& sql, const QVariantMap& params = {},
                 const QString& databaseName = QStringLiteral("Data_Base"));
void execute(const QString& sql, const QVariantMap& params = {});
// The message of the error that the action raises; empty when it raises none.
QString errorOf(const std::function<void()>& action);

} // namespace testsql
