#include "platform/soap/SoapMessageReader.h"

#include "platform/Error.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"
#include "platform/soap/TRemotable.h"

namespace platform::soap {

SoapMessageReader::SoapMessageReader(const QString& interfaceName, const QByteArray& envelope)
    : unit_(InvRegistry::instance().get(interfaceName).unit), document_(XmlElement::parse(envelope)) {
    const XmlElement* body = document_->child(QStringLiteral("Body"));
    const QList<const XmlElement*> content = body ? body->children() : QList<const XmlElement*>();
    if (document_->name() != u"Envelope" || content.isEmpty())
        throw Error(QStringLiteral("Mensagem SOAP sem envelope ou sem corpo"));
    body_ = content.first();
    for (const XmlElement* e : content)
        if (const QString id = e->attribute(QStringLiteral("id")); !id.isEmpty())
            identified_.insert(id, e);
    if (body_->name() == u"Fault") {
        const XmlElement* text = body_->child(QStringLiteral("faultstring"));
        throw Error(text ? text->text() : QStringLiteral("Falha SOAP sem texto"));
    }
}

const XmlElement* SoapMessageReader::part(const QString& name) const {
    const XmlElement* e = body_->child(name);
    if (!e)
        throw Error(QStringLiteral("Mensagem %1 sem a parte %2").arg(body_->name(), name));
    return &referenced(*e);
}

// A reference may lead to another reference; one that comes back is refused.
const XmlElement& SoapMessageReader::referenced(const XmlElement& accessor) const {
    const XmlElement* e = &accessor;
    for (qsizetype followed = 0;; ++followed) {
        const QString href = e->attribute(QStringLiteral("href"));
        if (!href.startsWith(u'#'))
            return *e;
        e = identified_.value(href.mid(1));
        if (!e)
            throw Error(QStringLiteral("Referência sem elemento em %1: %2").arg(accessor.name(), href));
        if (followed == identified_.size())
            throw Error(QStringLiteral("Referência circular em %1: %2").arg(accessor.name(), href));
    }
}

Error SoapMessageReader::invalidValue(const XmlElement& e) {
    return Error(QStringLiteral("Valor inválido no elemento %1: \"%2\"").arg(e.name(), e.text()));
}

QString SoapMessageReader::partText(const QString& name) const {
    return part(name)->text();
}

void SoapMessageReader::readPart(const QString& name, TRemotable& object) {
    readObject(*part(name), object);
}

void SoapMessageReader::readPart(const QString& name, ObjectList& array) {
    readItems(*part(name), array);
}

// References can make an object hold itself, or nest deeper than a document may.
void SoapMessageReader::readObject(const XmlElement& element, TRemotable& object) {
    if (reading_.contains(&element))
        throw Error(QStringLiteral("Referência circular no elemento %1").arg(element.name()));
    if (reading_.size() >= XmlElement::maxDepth)
        throw Error(QStringLiteral("Objetos aninhados em mais de %1 níveis").arg(XmlElement::maxDepth));
    reading_.append(&element);
    object.members(*this);
    reading_.removeLast();
}

void SoapMessageReader::readItems(const XmlElement& element, ObjectList& list) {
    for (const XmlElement* accessor : element.children()) {
        const XmlElement& item = referenced(*accessor);
        if (TRemotable* object = list.appendObject())
            readObject(item, *object);
        else if (!list.appendText(item.text()))
            throw invalidValue(item);
    }
}

const XmlElement* SoapMessageReader::element(const TRemotable& owner, const Member& m) const {
    const XmlElement* e = reading_.constLast()->child(
        RemClassRegistry::instance().externalName(unit_, owner.className(), m.name));
    if (!e)
        return nullptr;
    e = &referenced(*e);
    return e->isNil() ? nullptr : e;
}

void SoapMessageReader::markSpecified(TRemotable& owner, const Member& m) {
    if (m.optional())
        owner.setSpecified(m.specifiedFlag);
}

void SoapMessageReader::objects(TRemotable& owner, const Member& m, ObjectList& list) {
    const XmlElement* e = element(owner, m);
    if (!e)
        return;
    if (list.isArray())
        readItems(*e, list);
    else
        readObject(*e, *list.appendObject());
    markSpecified(owner, m);
}

} // namespace platform::soap
