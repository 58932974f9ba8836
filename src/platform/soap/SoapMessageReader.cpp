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
    if (body_->name() == u"Fault") {
        const XmlElement* text = body_->child(QStringLiteral("faultstring"));
        throw Error(text ? text->text() : QStringLiteral("Falha SOAP sem texto"));
    }
}

const XmlElement* SoapMessageReader::part(const QString& name) const {
    const XmlElement* e = body_->child(name);
    if (!e)
        throw Error(QStringLiteral("Mensagem %1 sem a parte %2").arg(body_->name(), name));
    return e;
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

void SoapMessageReader::readObject(const XmlElement& element, TRemotable& object) {
    const XmlElement* outer = current_;
    current_ = &element;
    object.members(*this);
    current_ = outer;
}

void SoapMessageReader::readItems(const XmlElement& element, ObjectList& list) {
    for (const XmlElement* item : element.children()) {
        if (TRemotable* object = list.appendObject())
            readObject(*item, *object);
        else
            list.appendText(item->text());
    }
}

const XmlElement* SoapMessageReader::element(const TRemotable& owner, const Member& m) const {
    const XmlElement* e =
        current_->child(RemClassRegistry::instance().externalName(unit_, owner.className(), m.name));
    return e && !e->isNil() ? e : nullptr;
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
