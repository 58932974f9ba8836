#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace platform::soap {

// A received XML document as a tree, enough to find a message's parts and
// elements by their local names. A message comes from outside: a DTD (which
// SOAP forbids, and whose entities could expand it without bound), elements
// nested deeper than maxDepth, elements with more than maxAttributes
// attributes (namespace declarations included) and more elements than one per
// bytesPerElement bytes of the message (a tree of tiny elements takes many
// times the message's size) are refused.
class XmlElement {
public:
    static constexpr int maxDepth = 256;
    static constexpr int maxAttributes = 64;
    static constexpr int bytesPerElement = 8;

    XmlElement() = default;
    ~XmlElement();
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    // Raises platform::Error for a document that is not well-formed or is refused.
    static std::unique_ptr<XmlElement> parse(const QByteArray& document);

    const QString& name() const { return name_; }
    const QString& nameSpace() const { return nameSpace_; }
    const QString& text() const { return text_; }
    QString attribute(const QString& localName) const;
    bool isNil() const;

    const XmlElement* child(const QString& localName) const;
    QList<const XmlElement*> children() const;

private:
    QString name_;
    QString nameSpace_;
    QString text_;
    QList<std::pair<QString, QString>> attributes_; // local name, value
    std::vector<std::unique_ptr<XmlElement>> children_;
};

} // namespace platform::soap
