#include "platform/soap/ContractDescription.h"

#include "platform/Error.h"
#include "platform/soap/InvRegistry.h"
#include "platform/soap/RemClassRegistry.h"

#include <QHash>
#include <optional>

namespace platform::soap {

namespace {

// One line split into its leading word, its positional words and its key=value options.
struct Line {
    QString keyword;
    QStringList words;
    QHash<QString, QString> options;
    QStringList flags;

    QString word(int i) const { return i < words.size() ? words[i] : QString(); }
    QString required(int i, const char* what) const {
        if (i >= words.size())
            throw Error(QStringLiteral("%1 sem %2").arg(keyword, QString::fromLatin1(what)));
        return words[i];
    }
};

// The options each kind of line takes; on other lines a word holding "=" is
// an ordinary word (a SOAP action or a namespace may hold one).
QStringList optionsOf(const QString& keyword) {
    if (keyword == u"operation")
        return {QStringLiteral("result"), QStringLiteral("return"), QStringLiteral("external")};
    if (keyword == u"array")
        return {QStringLiteral("item")};
    if (keyword == u"enum")
        return {QStringLiteral("values")};
    if (keyword == u"property")
        return {QStringLiteral("external"), QStringLiteral("item")};
    return {};
}

Line split(const QString& text) {
    Line line;
    const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    line.keyword = tokens.value(0);
    const QStringList options = optionsOf(line.keyword);
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const qsizetype eq = tokens[i].indexOf(u'=');
        if (eq > 0 && !options.isEmpty()) {
            const QString key = tokens[i].left(eq);
            if (!options.contains(key))
                throw Error(QStringLiteral("opção desconhecida em %1: %2").arg(line.keyword, key));
            line.options.insert(key, tokens[i].mid(eq + 1));
        } else if (tokens[i] == u"optional" || tokens[i] == u"nillable" || tokens[i] == u"out" ||
                   tokens[i] == u"inout") {
            line.flags << tokens[i];
        } else {
            line.words << tokens[i];
        }
    }
    return line;
}

InvokeStyle styleNamed(const QString& name) {
    if (name == u"document")
        return InvokeStyle::Document;
    if (name == u"rpc")
        return InvokeStyle::Rpc;
    if (name == u"http-get")
        return InvokeStyle::HttpGet;
    if (name == u"http-post")
        return InvokeStyle::HttpPost;
    throw Error(QStringLiteral("estilo desconhecido: %1").arg(name));
}

class UnitReader {
public:
    explicit UnitReader(const QString& unit) : unit_(unit) {}

    void read(const QString& text) {
        int number = 0;
        for (const QString& raw : text.split(u'\n')) {
            ++number;
            const QString content = raw.trimmed();
            if (content.isEmpty() || content.startsWith(u'#'))
                continue;
            try {
                apply(split(content));
            } catch (const Error& e) {
                throw Error(QStringLiteral("%1, linha %2: %3").arg(unit_).arg(number).arg(e.message()));
            }
        }
        flush();
    }

private:
    void apply(const Line& l) {
        if (l.keyword == u"param")
            return param(l);
        if (l.keyword == u"member")
            return member(l);
        if (l.keyword == u"style" || l.keyword == u"encoding" || l.keyword == u"action")
            return interfaceSetting(l);
        flush();
        if (l.keyword == u"namespace")
            aliases_.insert(l.word(0), l.word(1));
        else if (l.keyword == u"interface")
            interfaceLine(l);
        else if (l.keyword == u"operation")
            operation(l);
        else if (l.keyword == u"class" || l.keyword == u"array" || l.keyword == u"enum" ||
                 l.keyword == u"string")
            type(l);
        else if (l.keyword == u"property")
            property(l);
        else
            throw Error(QStringLiteral("palavra desconhecida: %1").arg(l.keyword));
    }

    void interfaceSetting(const Line& l) {
        if (!pending_)
            throw Error(QStringLiteral("%1 fora de uma interface").arg(l.keyword));
        const QString value = l.word(0) == u"-" ? QString() : l.word(0);
        if (l.keyword == u"style")
            pending_->style = styleNamed(value);
        else if (l.keyword == u"encoding")
            pending_->encoding = value;
        else
            pending_->soapAction = value;
    }

    void operation(const Line& l) {
        if (interface_.isEmpty())
            throw Error(QStringLiteral("operação fora de uma interface"));
        operation_ = l.required(0, "nome");
        const QString result = l.options.value(QStringLiteral("result"), QStringLiteral("anyType"));
        const bool hasResult = result != u"-";
        OperationEntry op;
        op.name = operation_;
        op.externalName = l.options.value(QStringLiteral("external"));
        if (hasResult) {
            op.returnName = l.options.value(QStringLiteral("return"), operation_ + QStringLiteral("Result"));
            op.returnTypeName = result;
        }
        op.returnOptional = l.flags.contains(u"optional");
        op.returnNillable = l.flags.contains(u"nillable");
        InvRegistry::instance().registerOperation(interface_, op);
    }

    void interfaceLine(const Line& l) {
        InterfaceEntry e;
        e.name = l.required(0, "nome");
        e.unit = unit_;
        e.nameSpace = nameSpace(l.word(1));
        pending_ = e;
    }

    void property(const Line& l) {
        ExternalPropertyEntry p;
        p.className = l.word(0);
        p.propertyName = l.word(1);
        p.externalName = l.options.value(QStringLiteral("external"));
        p.arrayItemName = l.options.value(QStringLiteral("item"));
        RemClassRegistry::instance().registerExternalPropName(unit_, p);
    }

    void param(const Line& l) {
        if (operation_.isEmpty())
            throw Error(QStringLiteral("parâmetro fora de uma operação"));
        const ParamDirection direction = l.flags.contains(u"out")     ? ParamDirection::Out
                                         : l.flags.contains(u"inout") ? ParamDirection::InOut
                                                                      : ParamDirection::In;
        ParamEntry p;
        p.name = l.required(0, "nome");
        p.typeName = l.required(1, "tipo");
        p.direction = direction;
        p.nillable = l.flags.contains(u"nillable");
        InvRegistry::instance().registerParam(interface_, operation_, p);
    }

    void type(const Line& l) {
        TypeEntry t;
        t.name = l.required(0, "nome");
        t.nameSpace = nameSpace(l.word(1));
        t.unit = unit_;
        int xmlNameAt = 2;
        if (l.keyword == u"array") {
            t.kind = TypeKind::Array;
            t.itemTypeName = l.word(2);
            t.itemName = l.options.value(QStringLiteral("item"));
            xmlNameAt = 3;
        } else if (l.keyword == u"enum") {
            t.kind = TypeKind::Enumeration;
            t.values = l.options.value(QStringLiteral("values")).split(u',', Qt::SkipEmptyParts);
        } else if (l.keyword == u"string") {
            t.kind = TypeKind::String;
        }
        t.xmlName = l.words.size() > xmlNameAt ? l.word(xmlNameAt) : t.name;
        if (t.kind == TypeKind::Class)
            class_ = t; // registered with its members at the next entry
        else
            RemClassRegistry::instance().registerType(t);
    }

    void member(const Line& l) {
        if (!class_)
            throw Error(QStringLiteral("membro fora de uma classe"));
        MemberEntry m;
        m.name = l.required(0, "nome");
        m.typeName = l.required(1, "tipo");
        m.optional = l.flags.contains(u"optional");
        class_->members.append(m);
    }

    // The entry being described is complete once another begins.
    void flush() {
        if (pending_) {
            InvRegistry::instance().registerInterface(*pending_);
            interface_ = pending_->name;
            pending_.reset();
        }
        if (class_) {
            RemClassRegistry::instance().registerClass(*class_);
            class_.reset();
        }
        operation_.clear();
    }

    QString nameSpace(const QString& word) const {
        if (word.isEmpty())
            throw Error(QStringLiteral("falta o namespace"));
        return aliases_.value(word, word);
    }

    QString unit_;
    QHash<QString, QString> aliases_;
    std::optional<InterfaceEntry> pending_;
    std::optional<TypeEntry> class_;
    QString interface_;
    QString operation_;
};

} // namespace

void ContractDescription::registerUnit(const QString& unit, const QString& description) {
    UnitReader(unit).read(description);
}

} // namespace platform::soap
