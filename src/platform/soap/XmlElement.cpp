#include "platform/soap/XmlElement.h"

#include "platform/Error.h"
#include "platform/soap/XmlAttributeScan.h"

#include <QXmlStreamReader>

namespace platform::soap {

namespace {

Error refused(qint64 line, const QString& reason) {
    return Error(QStringLiteral("Mensagem SOAP inválida: %1 (linha %2)").arg(reason).arg(line));
}

Error refused(const QXmlStreamReader& xml, const QString& reason) {
    return refused(xml.lineNumber(), reason);
}

// Counted on the text first: the reader compares each attribute with every other.
void refuseManyAttributes(const QByteArray& document) {
    if (const qsizetype line = XmlAttributeScan::crowdedTagLine(document, XmlElement::maxAttributes))
        throw refused(line,
                      QStringLiteral("elemento com mais de %1 atributos").arg(XmlElement::maxAttributes));
}

} // namespace

// Children are freed level by level, so a deep tree does not recurse deeply.
XmlElement::~XmlElement() {
    std::vector<std::unique_ptr<XmlElement>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<XmlElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& child : element->children_)
            pending.push_back(std::move(child));
        element->children_.clear();
    }
}

std::unique_ptr<XmlElement> XmlElement::parse(const QByteArray& document) {
    refuseManyAttributes(document);
    QXmlStreamReader xml(document);
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
    const qsizetype maxElements = 1000 + document.size() / bytesPerElement;
    qsizetype elements = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD())
            throw refused(xml, QStringLiteral("DTD não é aceita numa mensagem SOAP"));
        if (xml.isStartElement()) {
            if (open.size() >= size_t(maxDepth))
                throw refused(xml, QStringLiteral("elementos aninhados em mais de %1 níveis").arg(maxDepth));
            if (++elements > maxElements)
                throw refused(xml, QStringLiteral("mais de %1 elementos numa mensagem de %2 bytes")
                                       .arg(maxElements)
                                       .arg(document.size()));
            auto element = std::make_unique<XmlElement>();
            element->name_ = xml.name().toString();
            element->nameSpace_ = xml.namespaceUri().toString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                element->attributes_.append({a.name().toString(), a.value().toString()});
            XmlElement* raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->children_.push_back(std::move(element));
            open.push_back(raw);
        } else if (xml.isCharacters() && !open.empty()) {
            open.back()->text_ += xml.text();
        } else if (xml.isEndElement()) {
            open.pop_back();
        }
    }
    if (xml.hasError() || !root)
        throw refused(xml, xml.errorString());
    return root;
}

QString XmlElement::attribute(const QString& localName) const {
    for (const auto& [name, value] : attributes_)
        if (name == localName)
            return value;
    return {};
}

bool XmlElement::isNil() const {
    const QString nil = attribute(QStringLiteral("nil"));
    return nil == u"true" || nil == u"1";
}

const XmlElement* XmlElement::child(const QString& localName) const {
    for (const auto& c : children_)
        if (c->name_ == localName)
            return c.get();
    return nullptr;
}

QList<const XmlElement*> XmlElement::children() const {
    QList<const XmlElement*> result;
    for (const auto& c : children_)
        result << c.get();
    return result;
}

} // namespace platform::soap
