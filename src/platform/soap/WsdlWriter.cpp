#include "platform/soap/WsdlWriter.h"

#include "platform/soap/InvRegistry.h"
#include "platform/soap/SoapNamespaces.h"

namespace platform::soap {

namespace {

const QString Wsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString WsdlSoap = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString WsdlHttp = QStringLiteral("http://schemas.xmlsoap.org/wsdl/http/");
const QString WsdlMime = QStringLiteral("http://schemas.xmlsoap.org/wsdl/mime/");
const QString SoapHttpTransport = QStringLiteral("http://schemas.xmlsoap.org/soap/http");

bool inRequest(const ParamEntry& p) {
    return p.direction != ParamDirection::Out;
}
bool inResponse(const ParamEntry& p) {
    return p.direction != ParamDirection::In;
}

} // namespace

QByteArray WsdlWriter::write(const QString& interfaceName, const QString& location) {
    return WsdlWriter(InvRegistry::instance().get(interfaceName))
        .document(location.isEmpty() ? QStringLiteral("http://localhost/") + interfaceName : location);
}

WsdlWriter::WsdlWriter(const InterfaceEntry& interface)
    : interface_(interface), unitTypes_(RemClassRegistry::instance().typesOf(interface.unit)), xml_(&out_) {
    prefixes_.insert(Wsdl, QStringLiteral("wsdl"));
    prefixes_.insert(WsdlSoap, QStringLiteral("soap"));
    prefixes_.insert(WsdlHttp, QStringLiteral("http"));
    prefixes_.insert(WsdlMime, QStringLiteral("mime"));
    prefixes_.insert(XmlSchemaNamespace, QStringLiteral("xsd"));
    prefixes_.insert(SoapEncodingNamespace, QStringLiteral("soapenc"));
    prefixes_.insert(interface_.nameSpace, QStringLiteral("tns"));
    for (const TypeEntry* t : unitTypes_)
        if (!prefixes_.contains(t->nameSpace))
            prefixes_.insert(t->nameSpace, QStringLiteral("ns%1").arg(prefixes_.size()));
}

QByteArray WsdlWriter::document(const QString& location) {
    xml_.setAutoFormatting(true);
    xml_.writeStartDocument();
    for (auto p = prefixes_.cbegin(); p != prefixes_.cend(); ++p)
        xml_.writeNamespace(p.key(), p.value());
    xml_.writeStartElement(Wsdl, QStringLiteral("definitions"));
    xml_.writeAttribute(QStringLiteral("name"), interface_.name);
    xml_.writeAttribute(QStringLiteral("targetNamespace"), interface_.nameSpace);
    types();
    messages();
    portType();
    binding();
    service(location);
    xml_.writeEndDocument();
    return out_;
}

QString WsdlWriter::qname(const QString& typeName) const {
    const QualifiedName type = RemClassRegistry::instance().xmlType(interface_.unit, typeName);
    return prefixes_.value(type.nameSpace) + u':' + type.name;
}

// One schema per namespace of the unit's types; a document or HTTP interface
// also declares its messages' elements in its own namespace.
void WsdlWriter::types() {
    for (const TypeEntry* t : unitTypes_)
        if (!schemaNamespaces_.contains(t->nameSpace))
            schemaNamespaces_ << t->nameSpace;
    if (!isRpc() && !schemaNamespaces_.contains(interface_.nameSpace))
        schemaNamespaces_ << interface_.nameSpace;
    xml_.writeStartElement(Wsdl, QStringLiteral("types"));
    for (const QString& ns : schemaNamespaces_)
        schema(ns);
    xml_.writeEndElement();
}

void WsdlWriter::schema(const QString& nameSpace) {
    xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("schema"));
    xml_.writeAttribute(QStringLiteral("targetNamespace"), nameSpace);
    xml_.writeAttribute(QStringLiteral("elementFormDefault"),
                        isRpc() ? QStringLiteral("unqualified") : QStringLiteral("qualified"));
    QStringList imports = schemaNamespaces_;
    if (isRpc())
        imports << SoapEncodingNamespace;
    for (const QString& other : imports) {
        if (other == nameSpace)
            continue;
        xml_.writeEmptyElement(XmlSchemaNamespace, QStringLiteral("import"));
        xml_.writeAttribute(QStringLiteral("namespace"), other);
    }
    for (const TypeEntry* t : unitTypes_)
        if (t->nameSpace == nameSpace)
            typeDefinition(*t);
    if (nameSpace == interface_.nameSpace && !isRpc())
        for (const OperationEntry& op : interface_.operations)
            wrapperElements(op);
    xml_.writeEndElement();
}

void WsdlWriter::typeDefinition(const TypeEntry& type) {
    switch (type.kind) {
    case TypeKind::Class:
        return classType(type);
    case TypeKind::Array:
        return arrayType(type);
    case TypeKind::Enumeration:
    case TypeKind::String:
        return simpleType(type);
    }
}

void WsdlWriter::classType(const TypeEntry& type) {
    const RemClassRegistry& types = RemClassRegistry::instance();
    xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("complexType"));
    xml_.writeAttribute(QStringLiteral("name"), type.xmlName);
    xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("sequence"));
    for (const MemberEntry& m : type.members)
        element(types.externalName(type.unit, type.name, m.name), m.typeName, m.optional, false);
    xml_.writeEndElement();
    xml_.writeEndElement();
}

// Document style: a sequence of items; RPC style: a SOAP-encoded array.
void WsdlWriter::arrayType(const TypeEntry& type) {
    xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("complexType"));
    xml_.writeAttribute(QStringLiteral("name"), type.xmlName);
    if (isRpc()) {
        xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("complexContent"));
        xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("restriction"));
        xml_.writeAttribute(QStringLiteral("base"), QStringLiteral("soapenc:Array"));
        xml_.writeEmptyElement(XmlSchemaNamespace, QStringLiteral("attribute"));
        xml_.writeAttribute(QStringLiteral("ref"), QStringLiteral("soapenc:arrayType"));
        xml_.writeAttribute(Wsdl, QStringLiteral("arrayType"),
                            qname(type.itemTypeName) + QStringLiteral("[]"));
        xml_.writeEndElement();
        xml_.writeEndElement();
    } else {
        const QString item = type.itemName.isEmpty()
                                 ? RemClassRegistry::instance().xmlType(type.unit, type.itemTypeName).name
                                 : type.itemName;
        xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("sequence"));
        element(item, type.itemTypeName, true, false, true);
        xml_.writeEndElement();
    }
    xml_.writeEndElement();
}

void WsdlWriter::simpleType(const TypeEntry& type) {
    xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("simpleType"));
    xml_.writeAttribute(QStringLiteral("name"), type.xmlName);
    xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("restriction"));
    xml_.writeAttribute(QStringLiteral("base"), QStringLiteral("xsd:string"));
    for (const QString& v : type.values) {
        xml_.writeEmptyElement(XmlSchemaNamespace, QStringLiteral("enumeration"));
        xml_.writeAttribute(QStringLiteral("value"), v);
    }
    xml_.writeEndElement();
    xml_.writeEndElement();
}

// Document/literal wrapped: an element per request and per response.
void WsdlWriter::wrapperElements(const OperationEntry& op) {
    for (const bool response : {false, true}) {
        xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("element"));
        xml_.writeAttribute(QStringLiteral("name"),
                            op.messageName() + (response ? QStringLiteral("Response") : QString()));
        xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("complexType"));
        xml_.writeStartElement(XmlSchemaNamespace, QStringLiteral("sequence"));
        if (response && !op.returnName.isEmpty())
            element(op.returnName, op.returnTypeName, op.returnOptional, op.returnNillable);
        for (const ParamEntry& p : op.params)
            if (response ? inResponse(p) : inRequest(p))
                element(p.name, isHttp() ? QStringLiteral("string") : p.typeName, false, p.nillable);
        xml_.writeEndElement();
        xml_.writeEndElement();
        xml_.writeEndElement();
    }
}

void WsdlWriter::element(const QString& name, const QString& typeName, bool optional, bool nillable,
                         bool unbounded) {
    xml_.writeEmptyElement(XmlSchemaNamespace, QStringLiteral("element"));
    xml_.writeAttribute(QStringLiteral("name"), name);
    xml_.writeAttribute(QStringLiteral("type"), qname(typeName));
    if (optional)
        xml_.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    if (unbounded)
        xml_.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    if (nillable)
        xml_.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
}

void WsdlWriter::messages() {
    for (const OperationEntry& op : interface_.operations) {
        const QString name = op.messageName();
        if (isHttp()) {
            QList<std::pair<QString, QString>> in;
            for (const ParamEntry& p : op.params)
                in.append({p.name, QStringLiteral("xsd:string")});
            message(name + QStringLiteral("Request"), in, false);
            message(name + QStringLiteral("Response"),
                    {{QStringLiteral("Body"), tns(name + QStringLiteral("Response"))}}, true);
        } else if (isRpc()) {
            QList<std::pair<QString, QString>> in, out;
            if (!op.returnName.isEmpty())
                out.append({op.returnName, qname(op.returnTypeName)});
            for (const ParamEntry& p : op.params) {
                if (inRequest(p))
                    in.append({p.name, qname(p.typeName)});
                if (inResponse(p))
                    out.append({p.name, qname(p.typeName)});
            }
            message(name + QStringLiteral("Request"), in, false);
            message(name + QStringLiteral("Response"), out, false);
        } else {
            message(name + QStringLiteral("Request"), {{QStringLiteral("parameters"), tns(name)}}, true);
            message(name + QStringLiteral("Response"),
                    {{QStringLiteral("parameters"), tns(name + QStringLiteral("Response"))}}, true);
        }
    }
}

void WsdlWriter::message(const QString& name, const QList<std::pair<QString, QString>>& parts,
                         bool byElement) {
    xml_.writeStartElement(Wsdl, QStringLiteral("message"));
    xml_.writeAttribute(QStringLiteral("name"), name);
    for (const auto& [part, type] : parts) {
        xml_.writeEmptyElement(Wsdl, QStringLiteral("part"));
        xml_.writeAttribute(QStringLiteral("name"), part);
        xml_.writeAttribute(byElement ? QStringLiteral("element") : QStringLiteral("type"), type);
    }
    xml_.writeEndElement();
}

void WsdlWriter::portType() {
    xml_.writeStartElement(Wsdl, QStringLiteral("portType"));
    xml_.writeAttribute(QStringLiteral("name"), interface_.name);
    for (const OperationEntry& op : interface_.operations) {
        xml_.writeStartElement(Wsdl, QStringLiteral("operation"));
        xml_.writeAttribute(QStringLiteral("name"), op.messageName());
        xml_.writeEmptyElement(Wsdl, QStringLiteral("input"));
        xml_.writeAttribute(QStringLiteral("message"), tns(op.messageName() + QStringLiteral("Request")));
        xml_.writeEmptyElement(Wsdl, QStringLiteral("output"));
        xml_.writeAttribute(QStringLiteral("message"), tns(op.messageName() + QStringLiteral("Response")));
        xml_.writeEndElement();
    }
    xml_.writeEndElement();
}

void WsdlWriter::binding() {
    xml_.writeStartElement(Wsdl, QStringLiteral("binding"));
    xml_.writeAttribute(QStringLiteral("name"), interface_.name + QStringLiteral("Binding"));
    xml_.writeAttribute(QStringLiteral("type"), tns(interface_.name));
    if (isHttp()) {
        xml_.writeEmptyElement(WsdlHttp, QStringLiteral("binding"));
        xml_.writeAttribute(QStringLiteral("verb"), interface_.style == InvokeStyle::HttpGet
                                                        ? QStringLiteral("GET")
                                                        : QStringLiteral("POST"));
    } else {
        xml_.writeEmptyElement(WsdlSoap, QStringLiteral("binding"));
        xml_.writeAttribute(QStringLiteral("style"),
                            isRpc() ? QStringLiteral("rpc") : QStringLiteral("document"));
        xml_.writeAttribute(QStringLiteral("transport"), SoapHttpTransport);
    }
    for (const OperationEntry& op : interface_.operations)
        bindingOperation(op);
    xml_.writeEndElement();
}

void WsdlWriter::bindingOperation(const OperationEntry& op) {
    xml_.writeStartElement(Wsdl, QStringLiteral("operation"));
    xml_.writeAttribute(QStringLiteral("name"), op.messageName());
    if (isHttp()) {
        xml_.writeEmptyElement(WsdlHttp, QStringLiteral("operation"));
        xml_.writeAttribute(QStringLiteral("location"), u'/' + op.messageName());
    } else {
        xml_.writeEmptyElement(WsdlSoap, QStringLiteral("operation"));
        xml_.writeAttribute(QStringLiteral("soapAction"), interface_.soapActionOf(op.messageName()));
        xml_.writeAttribute(QStringLiteral("style"),
                            isRpc() ? QStringLiteral("rpc") : QStringLiteral("document"));
    }
    xml_.writeStartElement(Wsdl, QStringLiteral("input"));
    if (interface_.style == InvokeStyle::HttpGet) {
        xml_.writeEmptyElement(WsdlHttp, QStringLiteral("urlEncoded"));
    } else if (interface_.style == InvokeStyle::HttpPost) {
        xml_.writeEmptyElement(WsdlMime, QStringLiteral("content"));
        xml_.writeAttribute(QStringLiteral("type"), QStringLiteral("application/x-www-form-urlencoded"));
    } else {
        bodyUse();
    }
    xml_.writeEndElement();
    xml_.writeStartElement(Wsdl, QStringLiteral("output"));
    if (isHttp()) {
        xml_.writeEmptyElement(WsdlMime, QStringLiteral("mimeXml"));
        xml_.writeAttribute(QStringLiteral("part"), QStringLiteral("Body"));
    } else {
        bodyUse();
    }
    xml_.writeEndElement();
    xml_.writeEndElement();
}

void WsdlWriter::bodyUse() {
    xml_.writeEmptyElement(WsdlSoap, QStringLiteral("body"));
    if (isRpc()) {
        xml_.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
        xml_.writeAttribute(QStringLiteral("encodingStyle"), SoapEncodingNamespace);
        xml_.writeAttribute(QStringLiteral("namespace"), interface_.nameSpace);
    } else {
        xml_.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
    }
}

void WsdlWriter::service(const QString& location) {
    xml_.writeStartElement(Wsdl, QStringLiteral("service"));
    xml_.writeAttribute(QStringLiteral("name"), interface_.name + QStringLiteral("Service"));
    xml_.writeStartElement(Wsdl, QStringLiteral("port"));
    xml_.writeAttribute(QStringLiteral("name"), interface_.name + QStringLiteral("Port"));
    xml_.writeAttribute(QStringLiteral("binding"), tns(interface_.name + QStringLiteral("Binding")));
    xml_.writeEmptyElement(isHttp() ? WsdlHttp : WsdlSoap, QStringLiteral("address"));
    xml_.writeAttribute(QStringLiteral("location"), location);
    xml_.writeEndElement();
    xml_.writeEndElement();
}

} // namespace platform::soap
