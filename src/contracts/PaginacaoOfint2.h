#pragma once

#include "contracts/PaginacaoOf.h"

namespace contracts {

// XML type PaginacaoOfint: the class name carries a digit where the name clashes inside a unit.
class PaginacaoOfint2 : public PaginacaoOf<QList<int>> {
public:
    PaginacaoOfint2() : PaginacaoOf(QStringLiteral("ArrayOfint")) {}
    QString className() const override { return QStringLiteral("PaginacaoOfint2"); }
};

} // namespace contracts
