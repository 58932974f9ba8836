#pragma once

#include "platform/soap/TRemotable.h"

#include <memory>
#include <vector>

namespace contracts {

// A key and a value of the freight payment card's transaction.
class fieldTO : public platform::soap::TRemotable {
public:
    QString className() const override { return QStringLiteral("fieldTO"); }
    void members(platform::soap::MemberVisitor& visitor) override;

    const QString& key() const { return key_; }
    void setKey(const QString& key);
    const QString& value() const { return value_; }
    void setValue(const QString& value);

    enum Flag { KeyFlag, ValueFlag };

private:
    QString key_;
    QString value_;
};

// The payment card's answer: its fields, each element named "fields".
using responseTO = std::vector<std::unique_ptr<fieldTO>>;

} // namespace contracts
