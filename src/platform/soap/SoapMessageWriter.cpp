#include "platform/soap/SoapMessageWriter.h"

#include "platform/Error.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/SoapNamespaces.h"
#include "platform/soap/TRemotable.h"

#include <QStringEncoder>

namespace platform::soap {

namespace {

const OperationEntry& operationOf(const InterfaceEntry& interface, const QString& operation) {
    const OperationEntry* op = interface.operation(operation);
    if (!op)
        throw Error(QStringLiteral("Operação %1.%2 não registrada").arg(interface.name, operation));
    if (interface.style == InvokeStyle::HttpGet || interface.style == InvokeStyle::HttpPost)
        throw Error(QStringLiteral("%1 é uma porta HTTP sem envelope SOAP").arg(interface.name));
    return *op;
}

} // namespace

SoapMessageWriter::SoapMessageWriter(const QString& interfaceName, const QString& operation,
                                     SoapDirection direction)
    : interface_(InvRegistry::instance().get(interfaceName)), operation_(operationOf(interface_, operation)),
      direction_(direction), rpc_(interface_.style == InvokeStyle::Rpc), xml_(&text_) {
    prefixes_.insert(SoapEnvelopeNamespace, QStringLiteral("SOAP-ENV"));
    prefixes_.insert(XmlSchemaNamespace, QStringLiteral("xsd"));
    prefixes_.insert(XmlSchemaInstanceNamespace, QStringLiteral("xsi"));
    prefixes_.insert(SoapEncodingNamespace, QStringLiteral("SOAP-ENC"));
    prefixes_.insert(interface_.nameSpace, QStringLiteral("tns"));
    for (const TypeEntry* t : RemClassRegistry::instance().typesOf(interface_.unit))
        if (!prefixes_.contains(t->nameSpace))
            prefixes_.insert(t->nameSpace, QStringLiteral("ns%1").arg(prefixes_.size()));

    for (auto p = prefixes_.cbegin(); p != prefixes_.cend(); ++p)
        xml_.writeNamespace(p.key(), p.value());
    xml_.writeStartElement(SoapEnvelopeNamespace, QStringLiteral("Envelope"));
    xml_.writeStartElement(SoapEnvelopeNamespace, QStringLiteral("Body"));
    const QString wrapper = operation_.messageName() +
                            (direction == SoapDirection::Response ? QStringLiteral("Response") : QString());
    xml_.writeStartElement(interface_.nameSpace, wrapper);
    if (rpc_)
        xml_.writeAttribute(SoapEnvelopeNamespace, QStringLiteral("encodingStyle"), SoapEncodingNamespace);
}

QString SoapMessageWriter::partType(const QString& partName) const {
    if (direction_ == SoapDirection::Response && partName == operation_.returnName)
        return operation_.returnTypeName;
    for (const ParamEntry& p : operation_.params) {
        const bool inRequest = p.direction != ParamDirection::Out;
        const bool inResponse = p.direction != ParamDirection::In;
        if (p.name == partName && (direction_ == SoapDirection::Request ? inRequest : inResponse))
            return p.typeName;
    }
    throw Error(QStringLiteral("%1 não é parte da mensagem de %2").arg(partName, operation_.name));
}

// Parts of an RPC message are unqualified; those of a document message belong
// to the service's namespace.
void SoapMessageWriter::addPart(const QString& name, TRemotable& object) {
    writeObject(rpc_ ? QString() : interface_.nameSpace, name, partType(name), object);
}

void SoapMessageWriter::addPart(const QString& name, ObjectList& array) {
    writeArray(rpc_ ? QString() : interface_.nameSpace, name, partType(name), array, QString());
}

void SoapMessageWriter::addPart(const QString& name, const QString& value) {
    writeText(rpc_ ? QString() : interface_.nameSpace, name, partType(name), value);
}

void SoapMessageWriter::member(TRemotable& owner, const Member& m, const QString& text) {
    if (m.optional() && !owner.isSpecified(m.specifiedFlag))
        return;
    const QString name =
        RemClassRegistry::instance().externalName(interface_.unit, owner.className(), m.name);
    writeText(childNamespace(owner), name, m.typeName, text);
}

void SoapMessageWriter::objects(TRemotable& owner, const Member& m, ObjectList& list) {
    if ((m.optional() && !owner.isSpecified(m.specifiedFlag)) || (!list.isArray() && list.count() == 0))
        return;
    const RemClassRegistry& types = RemClassRegistry::instance();
    const QString name = types.externalName(interface_.unit, owner.className(), m.name);
    if (list.isArray())
        writeArray(childNamespace(owner), name, m.typeName, list,
                   types.arrayItemName(interface_.unit, owner.className(), m.name));
    else
        writeObject(childNamespace(owner), name, m.typeName, *list.object(0));
}

void SoapMessageWriter::writeText(const QString& nameSpace, const QString& name, const QString& typeName,
                                  const QString& text) {
    startElement(nameSpace, name);
    writeType(typeName);
    xml_.writeCharacters(text);
    xml_.writeEndElement();
}

void SoapMessageWriter::writeObject(const QString& nameSpace, const QString& name, const QString& typeName,
                                    TRemotable& object) {
    startElement(nameSpace, name);
    // An object in a place of another type (an operation whose result type is
    // not known here) says its own, in either style.
    if (rpc_ || typeName != object.className())
        xml_.writeAttribute(
            XmlSchemaInstanceNamespace, QStringLiteral("type"),
            prefixed(RemClassRegistry::instance().xmlType(interface_.unit, object.className())));
    object.members(*this);
    xml_.writeEndElement();
}

void SoapMessageWriter::writeArray(const QString& nameSpace, const QString& name, const QString& typeName,
                                   ObjectList& list, const QString& itemName) {
    const RemClassRegistry& types = RemClassRegistry::instance();
    const TypeEntry* array = types.find(interface_.unit, typeName);
    if (!array || array->kind != TypeKind::Array)
        throw Error(QStringLiteral("%1 não é um array registrado em %2").arg(typeName, interface_.unit));
    const QualifiedName item = types.xmlType(interface_.unit, array->itemTypeName);
    startElement(nameSpace, name);
    writeType(typeName);
    if (rpc_)
        xml_.writeAttribute(SoapEncodingNamespace, QStringLiteral("arrayType"),
                            QStringLiteral("%1[%2]").arg(prefixed(item)).arg(list.count()));
    const QString itemElement = !itemName.isEmpty()          ? itemName
                                : !array->itemName.isEmpty() ? array->itemName
                                : rpc_                       ? QStringLiteral("item")
                                                             : item.name;
    const QString itemNamespace = rpc_ ? QString() : array->nameSpace;
    for (int i = 0; i < list.count(); ++i) {
        if (TRemotable* object = list.object(i))
            writeObject(itemNamespace, itemElement, array->itemTypeName, *object);
        else
            writeText(itemNamespace, itemElement, array->itemTypeName, list.text(i));
    }
    xml_.writeEndElement();
}

void SoapMessageWriter::startElement(const QString& nameSpace, const QString& name) {
    if (nameSpace.isEmpty())
        xml_.writeStartElement(name);
    else
        xml_.writeStartElement(nameSpace, name);
}

// RPC/encoded messages name the type of every value.
void SoapMessageWriter::writeType(const QString& typeName) {
    if (rpc_)
        xml_.writeAttribute(XmlSchemaInstanceNamespace, QStringLiteral("type"),
                            prefixed(RemClassRegistry::instance().xmlType(interface_.unit, typeName)));
}

QString SoapMessageWriter::prefixed(const QualifiedName& type) const {
    return prefixes_.value(type.nameSpace) + u':' + type.name;
}

QString SoapMessageWriter::childNamespace(const TRemotable& owner) const {
    if (rpc_)
        return {};
    const TypeEntry* type = RemClassRegistry::instance().find(interface_.unit, owner.className());
    if (!type)
        throw Error(QStringLiteral("Classe %1 não registrada em %2").arg(owner.className(), interface_.unit));
    return type->nameSpace;
}

QByteArray SoapMessageWriter::envelope() {
    xml_.writeEndDocument();
    return encoded();
}

// The writer speaks UTF-8 only: another encoding is applied here, with the
// characters it lacks written as character references.
QByteArray SoapMessageWriter::encoded() const {
    const QString encoding = interface_.messageEncoding();
    QByteArray result = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(encoding).toLatin1();
    if (encoding.compare(u"UTF-8", Qt::CaseInsensitive) == 0)
        return result + text_.toUtf8();
    QStringEncoder encoder(encoding.toLatin1().constData());
    if (!encoder.isValid())
        throw Error(QStringLiteral("Codificação %1 desconhecida").arg(encoding));
    for (const char32_t c : text_.toUcs4()) {
        const QByteArray bytes = encoder.encode(QString::fromUcs4(&c, 1));
        result += encoder.hasError() ? QStringLiteral("&#%1;").arg(c).toLatin1() : bytes;
        encoder.resetState();
    }
    return result;
}

} // namespace platform::soap
