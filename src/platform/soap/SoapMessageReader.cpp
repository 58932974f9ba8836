#include "platform/soap/SoapMessageReader.h"

#include "platform/Error.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"
#include "platform/soap/TRemotable.h"

namespace platform::soap {

namespace {

// A text of the message as an error shows it: a value may be megabytes long.
QString excerpt(const QString& text) {
    constexpr qsizetype shown = 200;
    return text.size() <= shown ? text : text.left(shown) + u'…';
}

qsizetype elementCount(const XmlElement& root) {
    qsizetype count = 0;
    QList<const XmlElement*> pending{&root};
    while (!pending.isEmpty()) {
        ++count;
        const XmlElement* e = pending.takeLast();
        pending += e->children();
    }
    return count;
}

// What the objects read may hold beyond the message's own elements: a shared
// object read once for each of many items, within a multiple of the message.
constexpr qsizetype readsPerElement = 4;
constexpr qsizetype readsAnyMessage = 100000;

} // namespace

SoapMessageReader::SoapMessageReader(const QString& interfaceName, const QByteArray& envelope)
    : unit_(InvRegistry::instance().get(interfaceName).unit), document_(XmlElement::parse(envelope)) {
    readsLeft_ = readsAnyMessage + readsPerElement * elementCount(*document_);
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
        throw Error(QStringLiteral("Mensagem %1 sem a parte %2").arg(excerpt(body_->name()), name));
    return &referenced(*e);
}

// A reference may lead to another reference; one that comes back is refused.
// Where a chain leads is kept for each element on it, so that many
// references into one long chain follow it once.
const XmlElement& SoapMessageReader::referenced(const XmlElement& accessor) const {
    const XmlElement* e = &accessor;
    QList<const XmlElement*> chain;
    for (qsizetype followed = 0;; ++followed) {
        if (const XmlElement* known = resolved_.value(e)) {
            e = known;
            break;
        }
        const QString href = e->attribute(QStringLiteral("href"));
        if (!href.startsWith(u'#'))
            break;
        chain.append(e);
        e = identified_.value(href.mid(1));
        if (!e)
            throw Error(QStringLiteral("Referência sem elemento em %1: %2")
                            .arg(excerpt(accessor.name()), excerpt(href)));
        if (followed == identified_.size())
            throw Error(
                QStringLiteral("Referência circular em %1: %2").arg(excerpt(accessor.name()), excerpt(href)));
    }
    for (const XmlElement* link : chain)
        resolved_.insert(link, e);
    return *e;
}

Error SoapMessageReader::invalidValue(const XmlElement& e) {
    return Error(
        QStringLiteral("Valor inválido no elemento %1: \"%2\"").arg(excerpt(e.name()), excerpt(e.text())));
}

void SoapMessageReader::countRead() {
    if (--readsLeft_ < 0)
        throw Error(QStringLiteral("Mensagem SOAP com referências demais: os objetos lidos passariam muitas "
                                   "vezes o tamanho da mensagem"));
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
    countRead();
    reading_.append(&element);
    object.members(*this);
    reading_.removeLast();
}

void SoapMessageReader::readItems(const XmlElement& element, ObjectList& list) {
    for (const XmlElement* accessor : element.children()) {
        const XmlElement& item = referenced(*accessor);
        if (TRemotable* object = list.appendObject()) {
            readObject(item, *object);
            continue;
        }
        countRead();
        if (!list.appendText(item.text()))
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
