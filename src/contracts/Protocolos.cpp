/*
 * Exposes the protocol number to the visitor as an XML long, and marks it specified each time it
 * is set.
 */
#include "contracts/Protocolos.h"

namespace contracts {

void Protocolos::members(platform::soap::MemberVisitor& visitor) {
    visitor.value(*this, {QStringLiteral("Protocolo"), QStringLiteral("long"), ProtocoloFlag}, protocolo_);
}

void Protocolos::setProtocolo(qint64 protocolo) {
    protocolo_ = protocolo;
    setSpecified(ProtocoloFlag);
}

} // namespace contracts
