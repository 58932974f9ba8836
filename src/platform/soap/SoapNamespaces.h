#pragma once

#include <QString>

namespace platform::soap {

inline const QString SoapEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString SoapEncodingNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString XmlSchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

} // namespace platform::soap
