#include "platform/soap/XmlElement.h"

#include "platform/Error.h"

#include <QXmlStreamReader>

namespace platform::soap {

namespace {

Error refused(const QXmlStreamReader& xml, const QString& reason) {
    return Error(QStringLiteral("Mensagem SOAP inválida: %1 (linha %2)").arg(reason).arg(xml.lineNumber()));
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
    QXmlStreamReader xml(document);
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD())
            throw refused(xml, QStringLiteral("DTD não é aceita numa mensagem SOAP"));
        if (xml.isStartElement()) {
            if (open.size() >= size_t(maxDepth))
                throw refused(xml, QStringLiteral("elementos aninhados em mais de %1 níveis").arg(maxDepth));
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
