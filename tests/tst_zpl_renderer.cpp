// The label preview's ZPL renderer: small labels, one command family each,
// drawn at the printers' resolutions; positions checked in dots on the
// picture, bar codes read back by real readers.
#include "check/ScanCode.h"
#include "platform/Error.h"
#include "platform/zpl/ZplRenderer.h"
#include "support/CodeReader.h"

#include <QTest>

using platform::zpl::ZplField;
using platform::zpl::ZplLabel;
using platform::zpl::ZplRenderer;

// Registers QList<QRect> as a metatype so it can be a QTest data column and be read back by
// QFETCH.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// A fresh renderer is built for each call, so no state carries over from one label to the next.
ZplLabel render(const QByteArray& zpl, int dpi = 203) {
    return ZplRenderer(dpi).render(zpl);
}

// The smallest rectangle holding every dark pixel inside an area of the picture.
QRect inkWithin(const QImage& picture, const QRect& area) {
    QRect ink;
    // The area is clipped to the picture first, so pixel() is never asked for a point outside it.
    const QRect inside = area & picture.rect();
    // A pixel is dark when its gray level is below 128; the union of 1x1 rectangles grows to their
    // bounding box and stays empty when nothing is dark.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The demo's material label at its three resolutions, filled.
QByteArray demoLabel(int dpi) {
    // ^CI28, which every layout below sets, reads the field bytes as UTF-8, so the accented
    // letters in this text come out as single characters.
    const QByteArray text = QByteArrayLiteral("^FDSACO VÁCUO 30X40^FS");
    const QByteArray code = QByteArrayLiteral("^FD(2)00005008(Q)0001^FS^XZ");
    // Positions and heights scale with resolution: 300 dpi uses 1.5 times and the default branch 3
    // times the 203-dpi numbers, so origin 20,20 becomes 30,30 and 60,60, and the bar height 70
    // becomes 105 and 210. Any resolution other than 203 and 300 takes the 600-dpi layout.
    switch (dpi) {
    case 203:
        return "^XA^CI28^FO20,20^A0N,28,28" + text + "^FO20,60^A0N,22,22^FDMaterial 5008 - 1 MIL^FS" +
               "^FO20,100^BCN,70,Y,N,N" + code;
    case 300:
        return "^XA^CI28^FO30,30^A0N,42,42" + text + "^FO30,90^A0N,33,33^FDMaterial 5008 - 1 MIL^FS" +
               "^FO30,150^BCN,105,Y,N,N" + code;
    default:
        return "^XA^CI28^FO60,60^A0N,84,84" + text + "^FO60,180^A0N,66,66^FDMaterial 5008 - 1 MIL^FS" +
               "^FO60,300^BCN,210,Y,N,N" + code;
    }
}

} // namespace

class ZplRendererTest : public QObject {
    Q_OBJECT
private slots:
    void fieldsSitAtTheirDotsAtEachResolution_data();
    void fieldsSitAtTheirDotsAtEachResolution();
    void labelHomeTypeBaselineAndLabelSize();
    void fieldBlocksWrapAndAlign_data();
    void fieldBlocksWrapAndAlign();
    void hexEscapesAndCodePages_data();
    void hexEscapesAndCodePages();
    void printedCodesScanAsTheyWereMeant_data();
    void printedCodesScanAsTheyWereMeant();
    void barCodesReadBackWithTheirData_data();
    void barCodesReadBackWithTheirData();
    void boxesLinesAndReversedFields();
    void rotatedFieldTurnsItsArea();
    void unknownCommandsAndBadBarCodesAreListed();
    void hugeSizesAreBounded();
    void inputsBeyondThePrintersLimitsAreRefused_data();
    void inputsBeyondThePrintersLimitsAreRefused();
};

void ZplRendererTest::fieldsSitAtTheirDotsAtEachResolution_data() {
    QTest::addColumn<int>("dpi");
    // The widths are 0 because only the left edge, top and height of each field are compared.
    QTest::addColumn<QList<QRect>>("areas"); // name, second line, bar code: left, top and height
    QTest::newRow("203 dpi") << 203 << QList<QRect>{{20, 20, 0, 28}, {20, 60, 0, 22}, {20, 100, 0, 70}};
    QTest::newRow("300 dpi") << 300 << QList<QRect>{{30, 30, 0, 42}, {30, 90, 0, 33}, {30, 150, 0, 105}};
    QTest::newRow("600 dpi") << 600 << QList<QRect>{{60, 60, 0, 84}, {60, 180, 0, 66}, {60, 300, 0, 210}};
}

void ZplRendererTest::fieldsSitAtTheirDotsAtEachResolution() {
    QFETCH(int, dpi);
    QFETCH(QList<QRect>, areas);
    const ZplLabel label = render(demoLabel(dpi), dpi);
    QVERIFY2(label.unknownCommands.isEmpty(), qPrintable(label.unknownCommands.join(u' ')));
    QCOMPARE(label.fields.size(), 3);
    // The picture is four inches wide at every resolution, 812 dots at 203 dpi; dots per metre are
    // dpi / 0.0254, so 203 dpi gives 7992.
    QCOMPARE(label.image.width(), 4 * dpi);
    QCOMPARE(label.image.dotsPerMeterX(), qRound(dpi / 0.0254));
    for (int i = 0; i < 3; ++i) {
        const QRect area = label.fields.at(i).area;
        QCOMPARE(area.topLeft(), areas.at(i).topLeft());
        // A field may be taller than its font or bar height, never shorter.
        QCOMPARE(area.height() >= areas.at(i).height(), true);
        // The ink starts at the field's origin (a glyph's side bearing at most)
        // and stays inside the field's line.
        const QRect ink = inkWithin(label.image, area.adjusted(-5, -5, 5, 5));
        // The ink is searched 5 dots beyond the field on every side so that stray ink is caught;
        // the left edge may lie up to dpi / 40 dots inside, which is 5 at 203, 7 at 300 and 15 at
        // 600 dpi.
        QVERIFY2(ink.left() >= area.left() && ink.left() <= area.left() + dpi / 40,
                 qPrintable(QStringLiteral("field %1 ink at %2").arg(i).arg(ink.left())));
        // An accent on a capital may reach a dot above the line.
        QVERIFY2(
            ink.top() >= area.top() - 1 && ink.bottom() <= area.bottom(),
            qPrintable(QStringLiteral("field %1 ink from %2 to %3").arg(i).arg(ink.top()).arg(ink.bottom())));
    }
    // The bar code's bars are exactly as high as asked, from the origin down.
    const QRect bars = label.fields.at(2).area;
    // Only the leftmost four columns of the bar code field are searched, where its first bar
    // stands, so the printed text line below does not enter the measurement.
    const QRect firstBar = inkWithin(label.image, QRect(bars.left(), bars.top(), 4, bars.height()));
    QCOMPARE(firstBar.top(), areas.at(2).top());
    QCOMPARE(firstBar.height(), areas.at(2).height());
    // The field's text is the decoded Unicode string, not the raw UTF-8 bytes.
    QCOMPARE(label.fields.at(0).text, QStringLiteral("SACO VÁCUO 30X40"));
}

void ZplRendererTest::labelHomeTypeBaselineAndLabelSize() {
    const ZplLabel label =
        render("^XA^PW400^LL300^LH10,20^FO30,40^A0N,30,30^FDHOME^FS^FT30,200^A0N,40,40^FDBASE^FS^XZ");
    // ^PW and ^LL set the picture's size in dots.
    QCOMPARE(label.image.size(), QSize(400, 300));
    // ^LH10,20 shifts every origin, so ^FO30,40 lands at 40,60.
    QCOMPARE(label.fields.at(0).area.topLeft(), QPoint(40, 60));
    // Capitals stand on the baseline ^FT names (label home added).
    const QRect base = inkWithin(label.image, QRect(0, 100, 400, 200));
    // The search starts at row 100, below the HOME field; ^FT30,200 plus the home's 20 puts the
    // baseline at 220, so the lowest ink row is 219.
    QCOMPARE(base.bottom(), 219);
    QVERIFY(base.top() > 180);
    // The left edge is 30 plus the home's 10, with up to 5 dots of side bearing.
    QVERIFY(base.left() >= 40 && base.left() <= 45);
}

void ZplRendererTest::fieldBlocksWrapAndAlign_data() {
    QTest::addColumn<QByteArray>("zpl");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("inkCentre"); // where the ink's middle lies across; -1 not checked
    // ^FB200,4,5,L asks for a block 200 wide, at most 4 lines, 5 extra dots between lines and left
    // alignment; three 30-dot lines with two gaps give 3 × 35 - 5 = 100.
    QTest::newRow("words wrap into the width")
        << QByteArray("^FO20,20^A0N,30,30^FB200,4,5,L^FDAAAAAAAA BBBBBBBB CCCCCCCC^FS")
        << "AAAAAAAA\nBBBBBBBB\nCCCCCCCC" << 3 * 35 - 5 << -1;
    // The C++ "\\&" is the ZPL \& break, so A and B take two 30-dot lines whatever the width.
    QTest::newRow("a forced break") << QByteArray("^FO20,20^A0N,30,30^FB300,2^FDA\\&B^FS") << "A\nB" << 60
                                    << -1;
    // A 60-dot width forces three lines but the block allows two, so the third prints over the
    // second and the height stays 60 while the text keeps all three lines.
    QTest::newRow("lines beyond the last print over it")
        << QByteArray("^FO20,20^A0N,30,30^FB60,2^FDAAA BBB CCC^FS") << "AAA\nBBB\nCCC" << 60 << -1;
    // The 300-dot block runs from x 20 to 320, so centred ink should lie around 170 and
    // right-aligned ink just left of 320; 6 dots of slack allow for the glyph's own width.
    QTest::newRow("centred") << QByteArray("^FO20,20^A0N,30,30^FB300,1,0,C^FDI^FS") << "I" << 30 << 170;
    QTest::newRow("right") << QByteArray("^FO20,20^A0N,30,30^FB300,1,0,R^FDI^FS") << "I" << 30 << 315;
}

void ZplRendererTest::fieldBlocksWrapAndAlign() {
    QFETCH(QByteArray, zpl);
    QFETCH(QString, lines);
    QFETCH(int, height);
    QFETCH(int, inkCentre);
    const ZplLabel label = render("^XA" + zpl + "^XZ");
    QCOMPARE(label.fields.size(), 1);
    const ZplField& field = label.fields.first();
    QCOMPARE(field.text, lines);
    // The top-left must sit on ^FO20,20 and the height must match the row; the width is taken from
    // the field itself and not checked.
    QCOMPARE(field.area, QRect(20, 20, field.area.width(), height));
    const QRect ink = inkWithin(label.image, label.image.rect());
    // Every dark pixel on the picture must fall inside the one field's area.
    QVERIFY(field.area.contains(ink));
    if (inkCentre >= 0)
        QVERIFY2(qAbs(ink.center().x() - inkCentre) <= 6, qPrintable(QString::number(ink.center().x())));
}

void ZplRendererTest::hexEscapesAndCodePages_data() {
    QTest::addColumn<QByteArray>("zpl");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8 bytes under ^CI28") << QByteArray("^CI28^FO10,10^A0N,30^FDAÇÚCAR^FS") << "AÇÚCAR";
    // ^FH turns each underscore and two hex digits into one byte; under ^CI28 those bytes are then
    // read together as UTF-8.
    QTest::newRow("UTF-8 escapes under ^CI28")
        << QByteArray("^CI28^FO10,10^A0N,30^FH^FDA_C3_A7_C3_A3o 10_25^FS") << "Ação 10%";
    // A character after ^FH replaces the underscore as escape, so the backslash pairs become bytes
    // while "_41" stays as written.
    QTest::newRow("another escape character")
        << QByteArray("^FO10,10^A0N,30^FH\\^FD\\41\\42_41^FS") << "AB_41";
    // Code page 0 reads each byte on its own, so the two bytes of Ç in UTF-8 come out as two
    // Latin-1 characters.
    QTest::newRow("UTF-8 bytes read by code page 0")
        << QByteArray("^CI0^FO10,10^A0N,30^FDÇ^FS") << QString::fromLatin1("\xC3\x87");
    // Under ^CI27 the non-ASCII bytes are read as Windows-1252, giving Ã, € and curly quotes.
    QTest::newRow("Windows-1252 bytes under ^CI27")
        << QByteArray("^CI27^FO10,10^A0N,30^FDPAPEL\xC3O \x80 \x93OK\x94^FS") << "PAPELÃO € “OK”";
    QTest::newRow("Latin-1 escape under code page 0") << QByteArray("^FO10,10^A0N,30^FH^FD_C7^FS") << "Ç";
}

void ZplRendererTest::hexEscapesAndCodePages() {
    QFETCH(QByteArray, zpl);
    QFETCH(QString, text);
    const ZplLabel label = render("^XA" + zpl + "^XZ");
    QCOMPARE(label.fields.size(), 1);
    QCOMPARE(label.fields.first().text, text);
    // Something must have been drawn inside the field, not just its text decoded.
    QVERIFY(!inkWithin(label.image, label.fields.first().area).isEmpty());
}

// A printed label read by a reader, announced as a scanner does ("]C1" for
// GS1-128, "]C0" for plain Code 128), counts what the label says.
void ZplRendererTest::printedCodesScanAsTheyWereMeant_data() {
    QTest::addColumn<QByteArray>("zpl");
    QTest::addColumn<qint64>("material");
    QTest::addColumn<QString>("gtin");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("lot");
    // Each resolution of the demo label must scan as material 5008 with no GTIN or lot and a
    // quantity of 1.
    for (int dpi : {203, 300, 600})
        QTest::addRow("demo material label, %d dpi", dpi) << demoLabel(dpi) << 5008LL << "" << 1.0 << "";
    // In ZPL Code 128, >; starts subset C and >8 puts an FNC1, which makes the symbol GS1-128.
    QTest::newRow("GS1-128 box with lot and expiry")
        << QByteArray("^XA^PW900^LL400^BY2^FO40,40^BCN,80,Y,N,N^FD>;>80117891000000011>810L7>817991231^FS^XZ")
        << 0LL << "17891000000011" << 25.0 << "L7";
}

void ZplRendererTest::printedCodesScanAsTheyWereMeant() {
    QFETCH(QByteArray, zpl);
    QFETCH(qint64, material);
    QFETCH(QString, gtin);
    QFETCH(double, quantity);
    QFETCH(QString, lot);
    // readCodes looks for every bar code on the picture; exactly one must be found.
    const QList<ReadCode> codes = readCodes(render(zpl).image);
    QCOMPARE(codes.size(), 1);
    const QString scanned = (codes.first().gs1 ? QStringLiteral("]C1") : QStringLiteral("]C0")) +
                            QString::fromUtf8(codes.first().data);
    // A fixed date keeps the parse independent of the day the test runs.
    const ScanCode code = ScanCode::parse(scanned, QDate(2026, 12, 15));
    // value_or(0) lets rows without a material expect 0.
    QCOMPARE(code.material.value_or(0), material);
    QCOMPARE(code.gtin, gtin);
    QCOMPARE(code.quantity(25, false), quantity);
    QCOMPARE(code.lot, lot);
}

void ZplRendererTest::barCodesReadBackWithTheirData_data() {
    QTest::addColumn<QByteArray>("zpl");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("gs1");
    QTest::addColumn<QString>("printedText");
    QTest::newRow("Code 128, the demo's bar code")
        << QByteArray("^BY2^FO40,40^BCN,80,Y,N,N^FD(2)00005001(Q)0001^FS") << "CODE-128"
        << QByteArray("(2)00005001(Q)0001") << false << "(2)00005001(Q)0001";
    // >: starts subset B and >5 switches to subset C; these codes only steer the encoding and are
    // absent from the data read back.
    QTest::newRow("Code 128 with subset codes")
        << QByteArray("^BY2^FO40,40^BCN,80,N^FD>:AB>5123456^FS") << "CODE-128" << QByteArray("AB123456")
        << false << "AB123456";
    // Identifiers of fixed length follow one another with no separator; the printed line shows
    // each one in parentheses.
    QTest::newRow("GS1-128 with fixed-length identifiers")
        << QByteArray("^BY2^FO40,40^BCN,80,Y,N,N^FD>;>8010950110153000317250101>810ABC123^FS") << "CODE-128"
        << QByteArray("01095011015300031725010110ABC123") << true << "(01)09501101530003(17)250101(10)ABC123";
    // The variable lot is ended by >8, read back as the GS character 0x1d; the literal is split
    // because "\x1d17" would make the 1 and 7 part of the hex escape.
    QTest::newRow("GS1-128, a variable identifier ended by FNC1")
        << QByteArray("^BY2^FO40,40^BCN,80,Y,N,N^FD>;>810LOTE7>817250101^FS") << "CODE-128"
        << QByteArray("10LOTE7\x1d"
                      "17250101")
        << true << "(10)LOTE7(17)250101";
    // 710 is a three-digit identifier, so the printed line shows (710), not (71) followed by 0.
    QTest::newRow("GS1-128 with a three-digit identifier of 71 (710)")
        << QByteArray("^BY2^FO40,40^BCN,80,Y,N,N^FD>;>80109501101530003710ABC^FS") << "CODE-128"
        << QByteArray("0109501101530003710ABC") << true << "(01)09501101530003(710)ABC";
    // In mode D the parentheses mark the identifiers; they are printed but absent from the data.
    QTest::newRow("GS1-128 in UCC/EAN mode with parentheses")
        << QByteArray("^BY2^FO40,40^BCN,80,Y,N,N,D^FD(01)09501101530003(10)AB1^FS") << "CODE-128"
        << QByteArray("010950110153000310AB1") << true << "(01)09501101530003(10)AB1";
    // The check digit of 590123412345: digits in odd places add to 17, those in even places to 22,
    // times 3 is 66; 83 leaves 3, and 10 - 3 gives 7.
    QTest::newRow("EAN-13, check digit added")
        << QByteArray("^BY2^FO40,40^BEN,80,Y,N^FD590123412345^FS") << "EAN-13" << QByteArray("5901234123457")
        << false << "5901234123457";
    // A thirteenth digit given as 0 is replaced by the worked-out 7.
    QTest::newRow("EAN-13 of thirteen digits, its check digit worked out again")
        << QByteArray("^BY2^FO40,40^BEN,80,Y,N^FD5901234123450^FS") << "EAN-13" << QByteArray("5901234123457")
        << false << "5901234123457";
    // The printed line shows the start and stop asterisks, which the data read back lacks.
    QTest::newRow("Code 39") << QByteArray("^BY2^FO40,40^B3N,N,80,Y,N^FDABC-123^FS") << "CODE-39"
                             << QByteArray("ABC-123") << false << "*ABC-123*";
    // The second ^B3 parameter asks for the modulo-43 check character: A, B and C are 10, 11 and
    // 12, their sum 33 is X, read back as part of the data.
    QTest::newRow("Code 39 with its check character")
        << QByteArray("^BY2^FO40,40^B3N,Y,80,N^FDABC^FS") << "CODE-39" << QByteArray("ABCX") << false << "";
    // In ^FD of a QR code, M is the error correction level and A the automatic input mode; only
    // the text after the comma is encoded.
    QTest::newRow("QR, UTF-8 under ^CI28") << QByteArray("^CI28^FO40,40^BQN,2,4^FDMA,Açúcar 5001^FS")
                                           << "QR-Code" << QByteArray("Açúcar 5001") << false << "";
    // H is the level and M the manual mode, where N starts numeric data; the magnification is left
    // out of ^BQ.
    QTest::newRow("QR, manual mode, default magnification")
        << QByteArray("^FO40,40^BQN,2^FDHM,N0123456789^FS") << "QR-Code" << QByteArray("0123456789") << false
        << "";
    QTest::newRow("DataMatrix") << QByteArray("^FO40,40^BXN,6,200^FD(2)00005001(Q)0001^FS") << "DataMatrix"
                                << QByteArray("(2)00005001(Q)0001") << false << "";
}

void ZplRendererTest::barCodesReadBackWithTheirData() {
    QFETCH(QByteArray, zpl);
    QFETCH(QString, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, gs1);
    QFETCH(QString, printedText);
    // Each code is drawn and read at both the lowest and the highest resolution.
    for (int dpi : {203, 600}) {
        const ZplLabel label = render("^XA^PW900^LL400" + zpl + "^XZ", dpi);
        QVERIFY2(label.errors.isEmpty(), qPrintable(label.errors.join(u' ')));
        const QList<ReadCode> codes = readCodes(label.image);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.first().type, type);
        QCOMPARE(codes.first().data, data);
        QCOMPARE(codes.first().gs1, gs1);
        const QString text = label.fields.first().text;
        // A row ending in "..." is matched by its start only; an empty one is not checked.
        if (printedText.endsWith(QStringLiteral("...")))
            QVERIFY(text.startsWith(printedText.chopped(3)));
        else if (!printedText.isEmpty())
            QCOMPARE(text, printedText);
    }
}

void ZplRendererTest::boxesLinesAndReversedFields() {
    // ^GB takes width, height and line thickness: a thickness of 0 height gives a 3-dot line, a
    // thickness equal to the height fills the box, and W draws in white.
    const ZplLabel label = render("^XA^PW400^LL300"
                                  "^FO10,10^GB100,50,5^FS"          // a frame
                                  "^FO10,100^GB300,0,3^FS"          // a line, as thick as asked
                                  "^FO200,150^GB100,60,60^FS"       // a filled box
                                  "^FO210,160^FR^A0N,40,40^FDX^FS"  // white on it
                                  "^FO220,170^GB20,20,20,W^FS^XZ"); // a white box
    const QImage& picture = label.image;
    // (12,12) lies on the frame's 5-dot border and (60,35) inside it.
    QCOMPARE(qGray(picture.pixel(12, 12)), 0);
    QCOMPARE(qGray(picture.pixel(60, 35)), 255);
    QCOMPARE(inkWithin(picture, QRect(0, 90, 400, 30)), QRect(10, 100, 300, 3));
    // (230,180) lies inside the white box drawn last, over the filled box.
    QCOMPARE(qGray(picture.pixel(230, 180)), 255);
    // Field 3 is the reversed X; white pixels in its area outside the white box can only be the
    // letter drawn white on the black box.
    const QRect reversed = label.fields.at(3).area;
    int white = 0;
    for (int y = reversed.top(); y <= reversed.bottom(); ++y)
        for (int x = reversed.left(); x <= reversed.right(); ++x)
            white += qGray(picture.pixel(x, y)) == 255 && !QRect(220, 170, 20, 20).contains(x, y);
    QVERIFY2(white > 50, qPrintable(QString::number(white)));
    // Graphic boxes are listed as fields too, in the order they were given.
    QCOMPARE(label.fields.at(0).type, ZplField::Type::Box);
}

void ZplRendererTest::rotatedFieldTurnsItsArea() {
    const ZplLabel label = render("^XA^PW400^LL400^FO50,50^A0R,30,30^FDROTATED^FS^XZ");
    const QRect area = label.fields.first().area;
    QCOMPARE(area.topLeft(), QPoint(50, 50));
    // R turns the field, so its width is the 30-dot font height and the text runs down the
    // picture.
    QCOMPARE(area.width(), 30);
    QVERIFY(area.height() > 60);
    QVERIFY(area.contains(inkWithin(label.image, label.image.rect())));
}

void ZplRendererTest::unknownCommandsAndBadBarCodesAreListed() {
    // ^MM appears twice but is listed once; the tilde inside ^FX stays part of the comment. The
    // ^BE field with letters produces an error and no field.
    const ZplLabel label = render(
        "~SD15^XA^FX a comment ~ with a tilde^MMT^FO10,10^A0N,20^FDok^FS^FO10,60^BEN,50^FDABC^FS^PQ2^MMT^XZ");
    QCOMPARE(label.unknownCommands, QStringList({"~SD", "^MM", "^PQ"}));
    QCOMPARE(label.fields.size(), 1);
    QCOMPARE(label.errors.size(), 1);
    QVERIFY(label.errors.first().startsWith(QStringLiteral("^BE: ")));
    // Only the first label is drawn.
    QCOMPARE(render("^XA^FO1,1^A0N,20^FDa^FS^XZ^XA^FO1,1^A0N,20^FDb^FS^XZ").fields.size(), 1);
}

// A layout's numbers never make the preview allocate without bound: the
// picture stops at 8.5 x 11 inches and says so.
void ZplRendererTest::hugeSizesAreBounded() {
    const ZplLabel label =
        render("^XA^PW20000^LL20000^FO999999,10^A0N,999999999^FDx^FS^FO10,10^BQN,2,10000^FDQA,TESTE^FS^XZ");
    // 8.5 x 11 inches at 203 dpi: 8.5 × 203 is 1725.5, cut to 1725, and 11 × 203 is 2233.
    QCOMPARE(label.image.size(), QSize(1725, 2233));
    QVERIFY2(label.errors.join(u'|').contains(QStringLiteral("mostrada até 1725x2233")),
             qPrintable(label.errors.join(u'|')));
}

void ZplRendererTest::inputsBeyondThePrintersLimitsAreRefused_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QByteArray>("zpl");
    QTest::addColumn<QString>("refusal"); // empty: drawn
    QTest::addColumn<int>("fields");
    const QByteArray field = "^FO10,10^A0N,20^FDA^FS";
    // "ab " repeated 1024 times is 3072 bytes, the field limit exactly.
    const QByteArray words = QByteArray("ab ").repeated(1024);
    // Six bytes of ^XA^FX and three of ^XZ around a megabyte make 1048576 + 9 = 1048585.
    QTest::newRow("more than a megabyte")
        << 203 << "^XA^FX" + QByteArray(1 << 20, ' ') + "^XZ"
        << "Etiqueta não visualizada: 1048585 bytes de ZPL, além do limite de "
           "1048576."
        << 0;
    QTest::newRow("a field of 3,073 bytes")
        << 203 << "^XA^FO10,10^A0N,20^FD" + QByteArray(3073, 'A') + "^FS^XZ"
        << "Etiqueta não visualizada: um campo de 3073 bytes, além do limite de 3072 das impressoras." << 0;
    QTest::newRow("2,001 fields") << 203 << "^XA" + field.repeated(2001) + "^XZ"
                                  << "Etiqueta não visualizada: mais de 2000 campos." << 0;
    // Each copy is about 12 million dots, well under the limit alone; nine of them add up to 108
    // million.
    QTest::newRow("large letters over the label nine times")
        << 600 << "^XA^PW2400" + QByteArray("^FO0,0^A0N,6000,6000^FDWWWW^FS").repeated(9) + "^XZ"
        << "Etiqueta não visualizada: seus campos cobrem 108 milhões de pontos, além do limite de 60 "
           "milhões."
        << 0;
    // 86 fields of 3072 bytes make 264192, above 262144; 85 would make 261120.
    QTest::newRow("more than 256 KB of field data")
        << 203 << "^XA" + ("^FO0,0^A0N,1,1^FB800,2000^FD" + words + "^FS").repeated(86) + "^XZ"
        << "Etiqueta não visualizada: mais de 262144 bytes de dados nos campos." << 0;
    // Exactly 2000 fields, and below a 3072-byte field in a 1-dot font, are still drawn.
    QTest::newRow("2,000 fields") << 203 << "^XA" + field.repeated(2000) + "^XZ"
                                  << "" << 2000;
    QTest::newRow("a field block of 3,072 bytes in a 1-dot font")
        << 203 << "^XA^FO0,0^A0N,1,1^FB800,2000^FD" + words + "^FS^XZ"
        << "" << 1;
}

// What no printer takes is refused with the reason, before it is drawn;
// a label up to the limits is drawn.
void ZplRendererTest::inputsBeyondThePrintersLimitsAreRefused() {
    QFETCH(int, dpi);
    QFETCH(QByteArray, zpl);
    QFETCH(QString, refusal);
    QFETCH(int, fields);
    QString refused;
    ZplLabel label;
    // refused stays empty when render returns; on a refusal label keeps its default, so no fields
    // are counted.
    try {
        label = render(zpl, dpi);
    } catch (const platform::Error& e) {
        refused = e.message();
    }
    QCOMPARE(refused, refusal);
    QCOMPARE(label.fields.size(), fields);
}

// QTEST_MAIN creates a GUI application, which drawing text with fonts needs.
QTEST_MAIN(ZplRendererTest)
#include "tst_zpl_renderer.moc"
