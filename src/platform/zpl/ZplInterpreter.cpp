/*
 * Walks the parsed commands of the first label, from its first ^XA up to the next ^XZ. Label
 * settings such as home, size, code page, default font and bar module persist across fields. Field
 * settings pile up in field_ until ^FS, where finishField checks the size limits, turns the field
 * into a box, bar code or text, and clears it. Every drawn field passes through add, which builds
 * the transform that places it on the label and records its area. Bar code encoding failures
 * become label errors and the label goes on; exceeding a limit throws through refuse and ends the
 * preview.
 */
#include "platform/zpl/ZplInterpreter.h"

#include "platform/AnsiCodePage.h"
#include "platform/Error.h"
#include "platform/zpl/Gs1Elements.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace platform::zpl {

namespace {

using S = ZplBarcode::Symbology;

// Commands named here are kept as the field's drawing and dispatched by symbol(); any other bar
// code command is reported as unknown.
const QList<QByteArray> barcodeCommands = {"BC", "BE", "B3", "BQ", "BX"};

// Code 128 data without its invocation codes: ">;", ">:", ">9" choose the
// subset and ">5", ">6", ">7" switch it; "><" is ">" and ">=" is "~".
QByteArray withoutInvocationCodes(const QByteArray& data) {
    // A '>' followed by any other character is dropped together with it, and a final lone '>' is
    // kept. For example, ">:AB>5C" gives "ABC".
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data.at(i) != '>' || i + 1 == data.size()) {
            out += data.at(i);
            continue;
        }
        const char code = data.at(++i);
        if (code == '<')
            out += '>';
        else if (code == '=')
            out += '~';
    }
    return out;
}

// Words that fit the width, a line per "\&"; a word longer than the width
// takes a line of its own. Each word is measured once: a line's width is its
// words' and spaces' widths added up.
QStringList wrapLines(const QString& text, const QFontMetricsF& metrics, double width) {
    // With width 100, a space of 5 and three words of 40: the first gives used 40, the second
    // 40+5+40=85 and fits, the third would reach 130, so "w1 w2" is pushed. A word wider than the
    // width lands on an empty line and stays there alone. An empty paragraph still yields an empty
    // line.
    QStringList lines;
    const double space = metrics.horizontalAdvance(u' ');
    for (const QString& paragraph : text.split(QStringLiteral("\\&"))) {
        QString line;
        double used = 0;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const double wordWidth = metrics.horizontalAdvance(word);
            if (!line.isEmpty() && used + space + wordWidth > width) {
                lines << line;
                line.clear();
            }
            if (line.isEmpty()) {
                line = word;
                used = wordWidth;
            } else {
                line += u' ' + word;
                used += space + wordWidth;
            }
        }
        lines << line;
    }
    return lines;
}

// Clockwise degrees for the ^FT rotation; 'N' and any unknown letter give 0.
int angle(char orientation) {
    switch (orientation) {
    case 'R':
        return 90;
    case 'I':
        return 180;
    case 'B':
        return 270;
    default:
        return 0;
    }
}

} // namespace

// Commands before ^XA, including an early ^XZ, are reported as unknown. A second ^XA changes
// nothing. Anything after the first closing ^XZ is never read, and a field without ^FS is never
// drawn.
void ZplInterpreter::interpret(const QList<ZplCommand>& commands) {
    bool inside = false;
    for (const ZplCommand& c : commands) {
        if (c.name == "XA") {
            inside = true;
        } else if (c.name == "XZ" && inside) {
            return;
        } else if (c.name == "FX") {
            continue; // a comment draws nothing and is no unknown command
        } else if (!inside || (!labelCommand(c) && !fieldCommand(c))) {
            unknown(c);
        }
    }
}

// The exception leaves render(), so the caller gets no partial label.
void ZplInterpreter::refuse(const QString& reason) {
    throw Error(QStringLiteral("Etiqueta não visualizada: ") + reason);
}

void ZplInterpreter::unknown(const ZplCommand& c) {
    // Names from parse keep their '~'; caret commands get '^' added so they read as written. Each
    // name is listed once, in the order first met.
    const QString name = QString::fromLatin1(c.name.startsWith('~') ? c.name : '^' + c.name);
    if (!label_.unknownCommands.contains(name))
        label_.unknownCommands << name;
}

// Returns false so that fieldCommand gets the command next. ^LH only moves fields whose ^FO or ^FT
// comes after it, since the origin is computed at that command.
bool ZplInterpreter::labelCommand(const ZplCommand& c) {
    if (c.name == "LH")
        labelHome_ = QPoint(c.number(0, 0), c.number(1, 0));
    else if (c.name == "PW")
        width_ = c.number(0, 0);
    else if (c.name == "LL")
        length_ = c.number(0, 0);
    else if (c.name == "CI")
        codePage_ = c.number(0, 0);
    else if (c.name == "CF") {
        // The list is rebuilt with a placeholder orientation so that ^CF's height and width sit
        // where readFont reads them. For example, "0,30" sets font 0 with height 30 and width 30.
        defaultFont_.name = c.parameter(0).isEmpty() ? defaultFont_.name : c.parameter(0).at(0);
        const qsizetype comma = c.parameters.indexOf(',');
        readFont({"CF", "N," + (comma < 0 ? QByteArray() : c.parameters.mid(comma + 1))}, defaultFont_);
    } else if (c.name == "BY") {
        // The ratio parameter is not read. Height keeps its previous value when absent and is not
        // clamped beyond number()'s range.
        barModule_ = std::clamp(c.number(0, barModule_), 1, 10); // the printers' range
        barHeight_ = c.number(2, barHeight_);
    } else
        return false;
    return true;
}

// Settings build up until ^FS, and a repeated command in the same field overwrites the earlier
// one.
bool ZplInterpreter::fieldCommand(const ZplCommand& c) {
    if (c.name == "FO" || c.name == "FT") {
        field_.origin = labelHome_ + QPoint(c.number(0, 0), c.number(1, 0));
        field_.atBaseline = c.name == "FT";
    } else if (c.name == "A") {
        Font f = defaultFont_;
        // The font letter is the first character, so "^A0N,30,20" gives font 0 and readFont gets
        // "N,30,20". Omitted values come from the current ^CF font.
        f.name = c.parameters.isEmpty() ? defaultFont_.name : char(toupper(c.parameters.at(0)));
        readFont({"A", c.parameters.mid(1)}, f);
        field_.font = f;
    } else if (c.name == "FB")
        field_.block = c;
    else if (c.name == "FR")
        field_.reversed = true;
    else if (c.name == "FH")
        field_.hexIndicator = c.parameters.isEmpty() ? '_' : c.parameters.at(0);
    else if (c.name == "FD" || c.name == "FV")
        field_.data = c.parameters;
    else if (c.name == "GB" || barcodeCommands.contains(c.name))
        field_.drawing = c;
    else if (c.name == "FS")
        finishField();
    else
        return false;
    return true;
}

// Orientation, height and width; a height alone gives the width too.
void ZplInterpreter::readFont(const ZplCommand& c, Font& target) const {
    // "N,30" gives height 30 and width 30, while "N,,20" keeps the height and sets width 20. The
    // minimum of 1 keeps qtFont's division by height defined.
    target.orientation = c.letter(0, target.orientation);
    const bool withHeight = !c.parameter(1).isEmpty();
    target.height = std::max(1, c.number(1, target.height));
    target.width = std::max(1, c.number(2, withHeight ? target.height : target.width));
}

void ZplInterpreter::finishField() {
    // A printer's own limit: 3,072 bytes of data per field. Labels hold far
    // fewer fields and far less text than the rest: beyond it, they are a
    // drawing cost, not a label.
    constexpr qsizetype maxData = 3072;
    constexpr qsizetype maxFields = 2000;
    constexpr qsizetype maxTotalData = 256 * 1024;
    // The limits are checked before anything is drawn, so a refused field adds no drawing. Fields
    // that draw nothing are not counted toward maxFields.
    if (field_.data.size() > maxData)
        refuse(QStringLiteral("um campo de %1 bytes, além do limite de %2 das impressoras.")
                   .arg(field_.data.size())
                   .arg(maxData));
    if (drawings_.size() >= maxFields)
        refuse(QStringLiteral("mais de %1 campos.").arg(maxFields));
    totalData_ += field_.data.size();
    if (totalData_ > maxTotalData)
        refuse(QStringLiteral("mais de %1 bytes de dados nos campos.").arg(maxTotalData));
    // A box comes before a bar code, which comes before text: data in a drawing field is never
    // drawn as text, though it still counts toward totalData_.
    if (field_.drawing && field_.drawing->name == "GB")
        box(*field_.drawing);
    else if (field_.drawing)
        barcode(*field_.drawing);
    else if (!field_.data.isEmpty())
        text();
    // Resetting here keeps ^FR, ^FB, ^FH and the origin from carrying into the next field.
    field_ = Field();
}

QByteArray ZplInterpreter::fieldData() const {
    if (!field_.hexIndicator)
        return field_.data;
    QByteArray out;
    const QByteArray& data = field_.data;
    // With indicator '_', "a_41b" gives "aAb". An indicator without two following hex digits is
    // copied as it is.
    for (qsizetype i = 0; i < data.size(); ++i) {
        bool ok = false;
        const int byte = data.mid(i + 1, 2).toInt(&ok, 16);
        if (data.at(i) == *field_.hexIndicator && i + 2 < data.size() && ok) {
            out += char(byte);
            i += 2;
        } else {
            out += data.at(i);
        }
    }
    return out;
}

// ^CI28 is UTF-8 and ^CI27 Windows-1252 (the label files' code page); code
// page 0 and the other single-byte pages are read as Latin-1.
QString ZplInterpreter::fieldText() const {
    // Hex escapes are resolved first, so the bytes they produce are decoded by the code page too.
    const QByteArray bytes = fieldData();
    switch (codePage_) {
    case 28:
        return QString::fromUtf8(bytes);
    case 27:
        return AnsiCodePage::decode(bytes);
    default:
        return QString::fromLatin1(bytes);
    }
}

// A stand-in for the printer's fonts: the scalable font 0 is a bold
// condensed sans; the cell's height is the line's, its width stretches it.
QFont ZplInterpreter::qtFont(const Font& f) const {
    // The font is measured at 100 px and then rescaled so its line height equals the cell height
    // in dots. The stretch is 75 × width / height as a percent; for width 5 and height 9, that is
    // 375/9 = 41.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(f.name == '0');
    font.setPixelSize(100);
    font.setStretch(std::clamp(75 * f.width / f.height, 1, 4000));
    const double heightAt100 = QFontMetricsF(font).height();
    font.setPixelSize(std::max(1, int(f.height * 100 / heightAt100)));
    return font;
}

void ZplInterpreter::text() {
    const Font f = field_.font.value_or(defaultFont_);
    const QFont qf = qtFont(f);
    const QFontMetricsF metrics(qf);
    const QString t = fieldText();
    // Without ^FB the text is a single line as wide as its advance, and "\&" is not split.
    QStringList lines{t};
    double width = metrics.horizontalAdvance(t);
    int maxLines = 1, spacing = 0;
    char justification = 'L';
    if (field_.block) {
        width = field_.block->number(0, 0);
        maxLines = std::max(1, field_.block->number(1, 1));
        spacing = field_.block->number(2, 0);
        justification = field_.block->letter(3, 'L');
        lines = wrapLines(t, metrics, width);
    }
    // Lines beyond the block's last are printed over it, as printers do.
    const int visible = std::min<int>(lines.size(), maxLines);
    // For height 30, spacing 5 and three lines with at most two: visible is 2 and step is 35. The
    // box is 2×35−5 = 65 tall, and the baseline passed to add is 35 + ascent, that of the last
    // visible line.
    const double step = f.height + spacing;
    const double baseline = metrics.ascent();
    add(ZplField::Type::Text, "FD", lines.join(u'\n'), f.orientation, QSizeF(width, visible * step - spacing),
        (visible - 1) * step + baseline, [=](QPainter& p, const QColor& color) {
            p.setFont(qf);
            p.setPen(color);
            for (int i = 0; i < lines.size(); ++i) {
                const double slack = width - metrics.horizontalAdvance(lines.at(i));
                // 'C' centres and 'R' right-aligns; every other letter, 'J' included, aligns left.
                const double x = justification == 'C' ? slack / 2 : justification == 'R' ? slack : 0;
                p.drawText(QPointF(x, std::min(i, visible - 1) * step + baseline), lines.at(i));
            }
        });
}

void ZplInterpreter::box(const ZplCommand& c) {
    // Width and height are never smaller than the border. Rounding 0–8 scales the shorter side by
    // sixteenths, so a 100×40 box with rounding 8 gets radius 20.
    const int thickness = std::max(1, c.number(2, 1));
    const int width = std::max(c.number(0, thickness), thickness);
    const int height = std::max(c.number(1, thickness), thickness);
    const double radius = std::clamp(c.number(4, 0), 0, 8) * std::min(width, height) / 16.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    // The path's default odd-even fill turns the inner rectangle into a hole. When the border
    // reaches half the shorter side, the box is solid.
    if (2 * thickness < std::min(width, height))
        path.addRoundedRect(QRectF(thickness, thickness, width - 2 * thickness, height - 2 * thickness),
                            std::max(0.0, radius - thickness), std::max(0.0, radius - thickness));
    // The baseline is the full height, so ^FT puts the box's bottom at the origin. The orientation
    // is always 'N'.
    add(
        ZplField::Type::Box, "GB", QString(), 'N', QSizeF(width, height), height,
        [path](QPainter& p, const QColor& color) { p.fillPath(path, color); },
        c.letter(3, 'B') == 'W' ? Qt::white : Qt::black);
}

void ZplInterpreter::barcode(const ZplCommand& c) {
    // Parameter positions differ by command: ^B3 carries its check-digit flag at position 1, so
    // its height and line flags sit one place later than ^BC's and ^BE's.
    try {
        const ZplBarcode s = symbol(c);
        if (c.name == "BQ")
            barcode2D(c, s, std::clamp(c.number(2, defaultQrMagnification()), 1, 10)); // the printers' range
        else if (c.name == "BX")
            barcode2D(c, s, std::clamp(c.number(1, barModule_), 1, 10));
        else if (c.name == "B3")
            linearBarcode(c, s, c.number(2, barHeight_), c.letter(3, 'Y'), c.letter(4, 'N'));
        else
            linearBarcode(c, s, c.number(1, barHeight_), c.letter(2, 'Y'), c.letter(3, 'N'));
    } catch (const Error& e) {
        // The failed field is skipped and recorded with its command name, and interpretation
        // continues.
        label_.errors << QStringLiteral("^%1: %2").arg(QString::fromLatin1(c.name), e.message());
    }
}

// The printers' default magnification for their resolution.
int ZplInterpreter::defaultQrMagnification() const {
    // A 203 dpi printer gets 2, 300 dpi gets 3, and 600 dpi gets 6.
    return dpi_ <= 150 ? 1 : dpi_ <= 203 ? 2 : dpi_ <= 300 ? 3 : 6;
}

ZplBarcode ZplInterpreter::symbol(const ZplCommand& c) const {
    const QByteArray data = fieldData();
    if (c.name == "BC")
        return code128(c);
    if (c.name == "BE")
        // Printers take twelve digits (padded with zeros or cut) and work out the check digit.
        return ZplBarcode::encode(S::Ean13, data.rightJustified(12, '0', true), {});
    if (c.name == "B3")
        return ZplBarcode::encode(S::Code39, data, {.checkDigit = c.letter(1, 'N') == 'Y'});
    if (c.name == "BQ")
        return qr(c);
    // ^BX reaches this line with its quality at position 2, which defaults to 200.
    if (c.number(2, 200) != 200)
        throw Error(QStringLiteral("só a qualidade 200 (ECC 200) é desenhada"));
    return ZplBarcode::encode(S::DataMatrix, data, {});
}

// GS1-128 when the data opens with FNC1 (">8", after a start code) or in
// UCC/EAN mode (D), whose data may write identifiers in parentheses.
ZplBarcode ZplInterpreter::code128(const ZplCommand& c) const {
    QByteArray data = fieldData();
    // Leading start codes are all stripped first, so a ">8" right after them is seen as FNC1.
    // Position 5 is ^BC's mode.
    while (data.startsWith(">;") || data.startsWith(">:") || data.startsWith(">9"))
        data.remove(0, 2);
    if (!data.startsWith(">8") && c.letter(5, 'N') != 'D')
        return ZplBarcode::encode(S::Code128, withoutInvocationCodes(data), {});
    if (data.contains('('))
        return ZplBarcode::encode(S::Gs1_128, Gs1Elements::fromParentheses(withoutInvocationCodes(data)), {});
    QList<QByteArray> parts;
    // ">8011234>810AB" splits into "011234" and "10AB"; empty parts, as at the start or after a
    // final ">8", are skipped. Setting start past the end stops the loop.
    for (qsizetype start = 0; start <= data.size();) {
        const qsizetype fnc1 = data.indexOf(">8", start);
        const QByteArray part = data.mid(start, fnc1 < 0 ? -1 : fnc1 - start);
        if (!part.isEmpty())
            parts << withoutInvocationCodes(part);
        start = fnc1 < 0 ? data.size() + 1 : fnc1 + 2;
    }
    return ZplBarcode::encode(S::Gs1_128, Gs1Elements::inBrackets(parts), {});
}

// Field data "<error correction><A|M>,<data>"; in manual mode a type letter
// (N, A, or B with a four-digit length) precedes the data.
ZplBarcode ZplInterpreter::qr(const ZplCommand& c) const {
    QByteArray data = fieldData();
    // A letter outside LMQH gives 0, the encoder's choice.
    int correction = QByteArray("LMQH").indexOf(char(c.letter(3, 'Q'))) + 1;
    // Field data such as "QA,hello" sets correction Q (3) and leaves "hello". In manual mode, a
    // 'B' type drops its letter and four-digit length.
    if (data.size() >= 3 && data.at(2) == ',') {
        correction = std::max(1, int(QByteArray("LMQH").indexOf(char(toupper(data.at(0))))) + 1);
        const bool manual = toupper(data.at(1)) == 'M';
        data.remove(0, 3);
        if (manual && !data.isEmpty())
            data.remove(0, toupper(data.at(0)) == 'B' ? 5 : 1);
    }
    return ZplBarcode::encode(S::Qr, data, {.errorCorrection = correction, .utf8 = codePage_ == 28});
}

void ZplInterpreter::linearBarcode(const ZplCommand& c, const ZplBarcode& s, int height, char line,
                                   char above) {
    const int module = barModule_;
    // The interpretation line uses font A, nine modules tall, with one module of gap. With module
    // 2, height 100 and the line below: the line starts at 102, the field is 120 tall, and the
    // baseline is 100. With the line above, the bars start at 20 and the baseline is 120.
    const Font lineFont{'A', 'N', 9 * module, 9 * module};
    const QFont qf = qtFont(lineFont);
    const bool withLine = line == 'Y';
    const double lineHeight = withLine ? lineFont.height + module : 0;
    const double barsTop = withLine && above == 'Y' ? lineHeight : 0;
    const double lineTop = barsTop > 0 ? 0 : height + module;
    const double width = s.size().width() * module;
    add(ZplField::Type::Barcode, c.name, s.text(), c.letter(0, 'N'), QSizeF(width, height + lineHeight),
        barsTop + height, [=](QPainter& p, const QColor& color) {
            // Linear modules are one unit high, so their y and height scale by the bar height
            // while their x scales by the module.
            for (const QRectF& r : s.modules())
                p.fillRect(
                    QRectF(r.x() * module, barsTop + r.y() * height, r.width() * module, r.height() * height),
                    color);
            if (!withLine)
                return;
            p.setFont(qf);
            p.setPen(color);
            p.drawText(QRectF(0, lineTop, width, lineFont.height), Qt::AlignHCenter | Qt::AlignTop, s.text());
        });
}

void ZplInterpreter::barcode2D(const ZplCommand& c, const ZplBarcode& s, int module) {
    // Both axes scale by the module. The baseline is the full height, so ^FT puts the symbol's
    // bottom at the origin.
    const QSizeF size = s.size() * module;
    add(ZplField::Type::Barcode, c.name, QString::fromUtf8(fieldData()), c.letter(0, 'N'), size,
        size.height(), [=](QPainter& p, const QColor& color) {
            for (const QRectF& r : s.modules())
                p.fillRect(QRectF(r.topLeft() * module, r.size() * module), color);
        });
}

// ^FO places the field's top-left corner, whatever its orientation; ^FT
// places the start of the baseline (of bar codes, the bottom of the bars).
void ZplInterpreter::add(ZplField::Type type, const QByteArray& command, const QString& text,
                         char orientation, QSizeF size, double baseline,
                         std::function<void(QPainter&, const QColor&)> paint, QColor color) {
    // Qt applies the last transform step first. With ^FT the field is rotated about the origin and
    // raised by its baseline. With ^FO, for 'R' at 100×30, the rotation puts the box at x −30..0,
    // and translate(h, 0) brings it back to start at the origin.
    QTransform t;
    t.translate(field_.origin.x(), field_.origin.y());
    const double w = size.width(), h = size.height();
    if (field_.atBaseline) {
        t.rotate(angle(orientation));
        t.translate(0, -baseline);
    } else if (orientation == 'R') {
        t.translate(h, 0).rotate(90);
    } else if (orientation == 'I') {
        t.translate(w, h).rotate(180);
    } else if (orientation == 'B') {
        t.translate(0, w).rotate(270);
    }
    // Each call appends exactly one drawing and one field, keeping both lists in the same order.
    drawings_.append({t, size, field_.reversed, color, std::move(paint)});
    label_.fields.append({type, t.mapRect(QRectF(QPointF(), size)).toAlignedRect(), text, command});
}

} // namespace platform::zpl
