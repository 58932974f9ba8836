#pragma once

#include <QDate>
#include <QString>
#include <optional>

// What one bar code read at the dock says, as a keyboard-wedge scanner types
// it (an optional symbology prefix such as "]C1", GS1's group separator as
// character 29) or as a clerk types it by hand (GS1 identifiers in
// parentheses). Understood: EAN-13, EAN-8, UPC-A, GTIN-14 (DUN-14), GS1
// element strings and the module's own material labels ("(2)" material,
// "(Q)" pieces). A code that cannot be read raises platform::Error with the
// clerk's message; nothing else is decided here (which material, expiry).
class ScanCode {
public:
    // The longest code read: beyond any bar code a dock meets.
    static constexpr int maximumLength = 512;

    // `today` decides the century of two-digit years.
    static ScanCode parse(const QString& scanned, const QDate& today);

    // The trade item as a GTIN-14 (EAN-8/13 and UPC-A padded with zeros);
    // empty for the module's own labels.
    QString gtin;
    // The GTIN names the content of a logistic unit (AI 02), not the unit itself.
    bool content = false;
    // The module's own label: the material code.
    std::optional<qint64> material;
    // Units counted as such: the own label's "(Q)" or AI 30 (variable count).
    std::optional<double> pieces;
    // Packages of the GTIN inside a logistic unit (AI 37).
    std::optional<double> packages;
    // Net weight in kilograms (AI 310n, or 320n converted from pounds).
    std::optional<double> netWeightKg;
    QString lot;                 // AI 10
    QDate productionDate;        // AI 11
    QDate packagingDate;         // AI 13
    QDate bestBefore;            // AI 15
    QDate expiry;                // AI 17
    std::optional<double> price; // AI 392n

    // A variable-measure trade item (indicator digit 9): its measure is in the code.
    bool variableMeasure() const { return gtin.size() == 14 && gtin.front() == u'9'; }
    // What the scan adds to the count, given the units of one package of the
    // GTIN and whether the material is counted in kilograms: the net weight
    // of variable-measure goods or of a material weighed, else the pieces
    // (AI 30), or the units per package times the packages (one unless AI 37
    // says more). A fixed box that also prints its weight counts its units.
    double quantity(double unitsPerPackage, bool weighed) const;

private:
    void readElementString(const QString& data, const QDate& today);
    void readElement(const QString& ai, const QString& value, const QDate& today);
    void readOwnLabel(const QString& text);
    void readDigitsOnly(const QString& digits);
};
