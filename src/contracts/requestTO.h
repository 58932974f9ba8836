#pragma once

#include "contracts/fieldTO.h"

namespace contracts {

// The freight payment card's request: the transaction's context and its fields.
class requestTO : public platform::soap::TRemotable {
public:
    QString className() const override { return QStringLiteral("requestTO"); }
    void members(platform::soap::MemberVisitor& visitor) override;

    const QString& context() const { return context_; }
    void setContext(const QString& context);
    const responseTO& fields() const { return fields_; }
    void setFields(responseTO fields);

    enum Flag { ContextFlag, FieldsFlag };

private:
    QString context_;
    responseTO fields_;
};

} // namespace contracts
