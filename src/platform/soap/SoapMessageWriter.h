#pragma once

#include "platform/soap/InvEntries.h"
#include "platform/soap/MemberVisitor.h"
#include "platform/soap/RemClassRegistry.h"

#include <QByteArray>
#include <QHash>
#include <QXmlStreamWriter>

namespace platform::soap {

class TRemotable;

enum class SoapDirection { Request, Response };

// Writes the SOAP envelope of an operation's request or response as the
// interface's registration says: document/literal or RPC/encoded, in the
// interface's message encoding. Only the elements whose "specified" flag is
// set are written of a class's optional elements.
class SoapMessageWriter : private MemberVisitor {
public:
    SoapMessageWriter(const QString& interfaceName, const QString& operation, SoapDirection direction);

    void addPart(const QString& name, TRemotable& object);
    void addPart(const QString& name, ObjectList& array);
    void addPart(const QString& name, const QString& value);

    QByteArray envelope();

private:
    void value(TRemotable& owner, const Member& m, QString& v) override { member(owner, m, toXml(v)); }
    void value(TRemotable& owner, const Member& m, int& v) override { member(owner, m, toXml(v)); }
    void value(TRemotable& owner, const Member& m, qint64& v) override { member(owner, m, toXml(v)); }
    void value(TRemotable& owner, const Member& m, bool& v) override { member(owner, m, toXml(v)); }
    void objects(TRemotable& owner, const Member& m, ObjectList& list) override;

    QString partType(const QString& partName) const;
    void member(TRemotable& owner, const Member& m, const QString& text);
    void writeText(const QString& nameSpace, const QString& name, const QString& typeName,
                   const QString& text);
    void writeObject(const QString& nameSpace, const QString& name, const QString& typeName,
                     TRemotable& object);
    void writeArray(const QString& nameSpace, const QString& name, const QString& typeName, ObjectList& list,
                    const QString& itemName);
    void startElement(const QString& nameSpace, const QString& name);
    void writeType(const QString& typeName);
    QString prefixed(const QualifiedName& type) const;
    QString childNamespace(const TRemotable& owner) const;
    QByteArray encoded() const;

    const InterfaceEntry& interface_;
    const OperationEntry& operation_;
    SoapDirection direction_;
    bool rpc_;
    QHash<QString, QString> prefixes_;
    QString text_;
    QXmlStreamWriter xml_;
};

} // namespace platform::soap
