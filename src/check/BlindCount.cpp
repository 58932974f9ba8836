/*
 * Asks for confirmation of a check's closing, or refuses it, when the company has the blind count
 * on. settingOf reads the company's switch, tolerance and refusal flag. confirmClosing then lists
 * each counted material against what the order still expects through one ClosingDifferences, whose
 * confirm may raise the abort.
 */
#include "check/BlindCount.h"

#include "check/ClosingDifferences.h"
#include "check/ConferenciaCompra.h"
#include "platform/db/TempQuery.h"

using platform::db::TempQuery;

namespace {

struct Setting {
    bool on = false;
    double tolerance = 0; // percent of the quantity expected
    bool refuse = false;
};

// A company with no parameter row gets the default Setting, so the blind count stays off.
Setting settingOf(double company) {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT NVL(CONFERENCIA_CEGA,0) CEGA, NVL(TOLERANCIA_CONFERENCIA_CEGA,0) "
                              "TOLERANCIA, NVL(RECUSA_DIVERGENCIA_CEGA,0) RECUSA"),
               QStringLiteral("  FROM ZEMTA_MAT.PARAMETRO_MATERIAIS"),
               QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
    q->open();
    if (q->isEmpty())
        return {};
    // A flag is on only when it is exactly 1, and the NVL in the query turns a NULL into 0, so a
    // missing value reads as off.
    return {q->field(QStringLiteral("CEGA")).asFloat() == 1, q->field(QStringLiteral("TOLERANCIA")).asFloat(),
            q->field(QStringLiteral("RECUSA")).asFloat() == 1};
}

} // namespace

void BlindCount::confirmClosing(double company, double year, double orderNumber,
                                const QMap<double, double>& counted) {
    const Setting setting = settingOf(company);
    if (!setting.on)
        return;
    ClosingDifferences differences(setting.tolerance, setting.refuse);
    differences.compare(QStringLiteral("Diferenças da contagem:"), QStringLiteral("esperado"),
                        QStringLiteral("conferido"));
    // Only materials present in counted are compared, so an expected material with no saved count
    // is left out rather than read as zero.
    for (const ConferenciaCompra::Esperado& e : ConferenciaCompra::esperado(year, orderNumber))
        if (counted.contains(e.material))
            differences.add(e.material, e.nome, e.quantidade, counted.value(e.material));
    // When nothing differs, confirm says nothing; otherwise its abort leaves this method as an
    // exception.
    differences.confirm();
}
