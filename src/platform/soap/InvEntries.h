#pragma once

#include <QList>
#include <QString>

namespace platform::soap {

// How an interface's messages are laid out: document/literal, RPC/encoded, or
// one of the plain HTTP ports of a service, which have no SOAP envelope.
enum class InvokeStyle { Document, Rpc, HttpGet, HttpPost };

enum class ParamDirection { In, Out, InOut };

struct ParamEntry {
    int sequence = 0; // order of registration, shared with the type registry
    QString name;
    QString typeName; // a built-in XML Schema type ("string", "int"...) or a registered type
    ParamDirection direction = ParamDirection::In;
    bool nillable = false;
};

struct OperationEntry {
    int sequence = 0;
    QString name;
    QString externalName;   // the operation's name in messages, when it differs
    QString returnName;     // the result element
    QString returnTypeName; // empty for an operation without result
    bool returnOptional = false;
    bool returnNillable = false;
    QList<ParamEntry> params;

    QString messageName() const { return externalName.isEmpty() ? name : externalName; }
};

struct InterfaceEntry {
    int sequence = 0;
    QString name;
    QString unit;
    QString nameSpace;
    QString encoding;   // empty: the runtime's default, UTF-8
    QString soapAction; // "%operationName%" stands for the operation
    InvokeStyle style = InvokeStyle::Document;
    QList<OperationEntry> operations;

    QString soapActionOf(const QString& operation) const {
        return QString(soapAction).replace(QStringLiteral("%operationName%"), operation);
    }
    QString messageEncoding() const { return encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding; }
    const OperationEntry* operation(const QString& opName) const {
        for (const OperationEntry& op : operations)
            if (op.name == opName || op.messageName() == opName)
                return &op;
        return nullptr;
    }
};

} // namespace platform::soap
