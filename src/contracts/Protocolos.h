#pragma once

#include "platform/soap/TRemotable.h"

namespace contracts {

// The freight platform's integration protocol number of a record.
class Protocolos : public platform::soap::TRemotable {
public:
    QString className() const override { return QStringLiteral("Protocolos"); }
    void members(platform::soap::MemberVisitor& visitor) override;

    qint64 Protocolo() const { return protocolo_; }
    void setProtocolo(qint64 protocolo);

    enum Flag { ProtocoloFlag };

private:
    qint64 protocolo_ = 0;
};

} // namespace contracts
