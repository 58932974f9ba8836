#pragma once

#include "contracts/RetornoOf.h"

namespace contracts {

// XML type RetornoOfboolean: the class name carries a digit where the name clashes inside a unit.
class RetornoOfboolean2 : public RetornoOf<bool> {
public:
    RetornoOfboolean2() : RetornoOf(QStringLiteral("boolean")) {}
    QString className() const override { return QStringLiteral("RetornoOfboolean2"); }
};

} // namespace contracts
