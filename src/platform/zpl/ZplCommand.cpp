#include "platform/zpl/ZplCommand.h"

#include <algorithm>

namespace platform::zpl {

namespace {

bool isPrefix(char c) {
    return c == '^' || c == '~';
}

// Field data may hold a tilde; only a caret ends it.
// Field data and comments run to the next '^': a '~' inside them is text.
bool isFieldData(const QByteArray& name) {
    return name == "FD" || name == "FV" || name == "FX";
}

} // namespace

QByteArray ZplCommand::parameter(int position) const {
    const QList<QByteArray> parts = parameters.split(',');
    return position < parts.size() ? parts.at(position).trimmed() : QByteArray();
}

int ZplCommand::number(int position, int fallback) const {
    // Printers take no dimension beyond 32000 dots; nothing larger may reach the arithmetic.
    constexpr int limit = 32000;
    bool ok = false;
    const int value = parameter(position).toInt(&ok);
    return ok ? std::clamp(value, -limit, limit) : fallback;
}

char ZplCommand::letter(int position, char fallback) const {
    const QByteArray p = parameter(position);
    return p.isEmpty() ? fallback : char(toupper(p.at(0)));
}

QList<ZplCommand> ZplCommand::parse(const QByteArray& zpl) {
    QByteArray text = zpl;
    text.replace('\r', "").replace('\n', "");
    QList<ZplCommand> commands;
    qsizetype i = std::find_if(text.cbegin(), text.cend(), isPrefix) - text.cbegin();
    while (i < text.size()) {
        const char mark = text.at(i);
        // The font command takes one letter for its name; the others take two.
        const qsizetype nameLength = (i + 1 < text.size() && toupper(text.at(i + 1)) == 'A') ? 1 : 2;
        QByteArray name = text.mid(i + 1, nameLength).toUpper();
        if (mark == '~')
            name.prepend('~');
        qsizetype end = i + 1 + nameLength;
        while (end < text.size() && text.at(end) != '^' && (isFieldData(name) || text.at(end) != '~'))
            ++end;
        commands.append({name, text.mid(i + 1 + nameLength, end - i - 1 - nameLength)});
        i = end;
    }
    return commands;
}

} // namespace platform::zpl
