#pragma once

#include "platform/soap/InvEntries.h"
#include "platform/soap/RemClassRegistry.h"

#include <QByteArray>
#include <QMap>
#include <QXmlStreamWriter>

namespace platform::soap {

// Writes the WSDL 1.1 description of a registered interface: the schemas of
// its unit's types, its messages, port type, binding (SOAP document/literal,
// SOAP RPC/encoded, or HTTP GET/POST) and a service at the given address.
class WsdlWriter {
public:
    static QByteArray write(const QString& interfaceName, const QString& location = QString());

private:
    explicit WsdlWriter(const InterfaceEntry& interface);
    QByteArray document(const QString& location);

    void types();
    void schema(const QString& nameSpace);
    void typeDefinition(const TypeEntry& type);
    void classType(const TypeEntry& type);
    void arrayType(const TypeEntry& type);
    void simpleType(const TypeEntry& type);
    void wrapperElements(const OperationEntry& op);
    void element(const QString& name, const QString& typeName, bool optional, bool nillable,
                 bool unbounded = false);
    void messages();
    void message(const QString& name, const QList<std::pair<QString, QString>>& parts, bool byElement);
    void portType();
    void binding();
    void bindingOperation(const OperationEntry& op);
    void bodyUse();
    void service(const QString& location);

    bool isHttp() const {
        return interface_.style == InvokeStyle::HttpGet || interface_.style == InvokeStyle::HttpPost;
    }
    bool isRpc() const { return interface_.style == InvokeStyle::Rpc; }
    QString qname(const QString& typeName) const;
    QString tns(const QString& name) const { return QStringLiteral("tns:") + name; }

    const InterfaceEntry& interface_;
    QList<const TypeEntry*> unitTypes_;
    QMap<QString, QString> prefixes_; // namespace -> prefix
    QStringList schemaNamespaces_;
    QByteArray out_;
    QXmlStreamWriter xml_;
};

} // namespace platform::soap
