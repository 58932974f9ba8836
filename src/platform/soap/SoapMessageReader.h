#pragma once

#include "platform/Error.h"
#include "platform/soap/MemberVisitor.h"
#include "platform/soap/XmlElement.h"

#include <QHash>

namespace platform::soap {

class TRemotable;

// Reads the parts of a received SOAP envelope into contract objects. Elements
// are found by their local names, so document and RPC messages read alike; an
// RPC/encoded accessor with href="#id" stands for the body's top-level element
// with that id. A SOAP fault, a value that does not read as its type and a
// reference that cannot be followed raise platform::Error; a text of the
// message appears in an error only in part. Each reference is followed once,
// and references shared so often that the objects read would outgrow the
// message many times over are refused.
class SoapMessageReader : private MemberVisitor {
public:
    SoapMessageReader(const QString& interfaceName, const QByteArray& envelope);

    // The local name of the body's element: the operation, or its name followed by "Response".
    QString messageName() const { return body_->name(); }
    bool hasPart(const QString& name) const { return body_->child(name) != nullptr; }
    QString partText(const QString& name) const;
    void readPart(const QString& name, TRemotable& object);
    void readPart(const QString& name, ObjectList& array);

private:
    void value(TRemotable& owner, const Member& m, QString& v) override { read(owner, m, v); }
    void value(TRemotable& owner, const Member& m, int& v) override { read(owner, m, v); }
    void value(TRemotable& owner, const Member& m, qint64& v) override { read(owner, m, v); }
    void value(TRemotable& owner, const Member& m, bool& v) override { read(owner, m, v); }
    void objects(TRemotable& owner, const Member& m, ObjectList& list) override;

    template <class T> void read(TRemotable& owner, const Member& m, T& v) {
        if (const XmlElement* e = element(owner, m)) {
            countRead();
            if (!fromXml(e->text(), v))
                throw invalidValue(*e);
            markSpecified(owner, m);
        }
    }
    const XmlElement* part(const QString& name) const;
    const XmlElement* element(const TRemotable& owner, const Member& m) const;
    const XmlElement& referenced(const XmlElement& accessor) const;
    static Error invalidValue(const XmlElement& e);
    void countRead();
    static void markSpecified(TRemotable& owner, const Member& m);
    void readObject(const XmlElement& element, TRemotable& object);
    void readItems(const XmlElement& element, ObjectList& list);

    QString unit_;
    std::unique_ptr<XmlElement> document_;
    const XmlElement* body_ = nullptr;
    QHash<QString, const XmlElement*> identified_;                 // the body's top-level elements by id
    mutable QHash<const XmlElement*, const XmlElement*> resolved_; // accessors by the element they lead to
    qsizetype readsLeft_ = 0;                                      // objects and values
    QList<const XmlElement*> reading_;                             // the objects being read, outermost first
};

} // namespace platform::soap
