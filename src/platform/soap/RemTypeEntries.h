#pragma once

#include <QList>
#include <QString>

namespace platform::soap {

// The namespace of XML Schema's own types; a type name without a registration is one of them.
inline const QString XmlSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

struct MemberEntry {
    QString name;
    QString typeName;
    bool optional = false; // written only when its "specified" flag is set
};

enum class TypeKind { Class, Array, Enumeration, String };

// A registered class, array, enumeration or string type.
struct TypeEntry {
    int sequence = 0; // order of registration, shared with the interface registry
    TypeKind kind = TypeKind::Class;
    QString name;    // the class or type name in code (may carry a digit suffix)
    QString xmlName; // the XML type name
    QString nameSpace;
    QString unit;
    QString itemTypeName;       // arrays: the item type
    QString itemName;           // arrays: the element of each item, when the type names it
    QList<MemberEntry> members; // classes, as far as they are known
    QStringList values;         // enumerations, as far as they are known
};

// A property whose XML element name or array-item name differs from the code's.
struct ExternalPropertyEntry {
    int sequence = 0;
    QString className;
    QString propertyName;
    QString externalName;
    QString arrayItemName;
};

} // namespace platform::soap
