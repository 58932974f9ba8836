#include "check/BlindCount.h"

#include "check/ClosingDifferences.h"
#include "platform/db/TempQuery.h"

using platform::db::TempQuery;

namespace {

struct Setting {
    bool on = false;
    double tolerance = 0; // percent of the quantity expected
    bool refuse = false;
};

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
    return {q->field(QStringLiteral("CEGA")).asFloat() == 1, q->field(QStringLiteral("TOLERANCIA")).asFloat(),
            q->field(QStringLiteral("RECUSA")).asFloat() == 1};
}

} // namespace

void BlindCount::confirmClosing(double company, double year, double orderNumber,
                                const QMap<double, double>& counted) {
    const Setting setting = settingOf(company);
    if (!setting.on)
        return;
    // What the order still expects: its quantities less what earlier receipts brought.
    TempQuery q;
    q->setSql({QStringLiteral(
                   "SELECT I.CODIGO_MATERIAL, M.NOME, SUM(I.QUANTIDADE - I.QUANTIDADE_RECEBIDA) ESPERADA"),
               QStringLiteral("  FROM ZEMTA_MAT.ITEM_COMPRA I, ZEMTA_MAT.MATERIAL M"),
               QStringLiteral(" WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
               QStringLiteral("   AND I.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA"),
               QStringLiteral("   AND I.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"),
               QStringLiteral(" GROUP BY I.CODIGO_MATERIAL, M.NOME"), QStringLiteral(" ORDER BY 1")});
    q->paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(year);
    q->paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(orderNumber);
    q->open();
    ClosingDifferences differences(setting.tolerance, setting.refuse);
    differences.compare(QStringLiteral("Diferenças da contagem:"), QStringLiteral("esperado"),
                        QStringLiteral("conferido"));
    for (; !q->eof(); q->next()) {
        const double material = q->field(QStringLiteral("CODIGO_MATERIAL")).asFloat();
        if (counted.contains(material))
            differences.add(material, q->field(QStringLiteral("NOME")).asString(),
                            q->field(QStringLiteral("ESPERADA")).asFloat(), counted.value(material));
    }
    differences.confirm();
}
