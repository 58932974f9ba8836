#include "check/BlindCount.h"

#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/MessageService.h"

#include <QLocale>
#include <cmath>

using platform::db::TempQuery;
using platform::ui::MessageService;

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

QString number(double value) {
    return QLocale().toString(value, 'f', 4);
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
    QString differences;
    bool beyond = false;
    for (; !q->eof(); q->next()) {
        const double material = q->field(QStringLiteral("CODIGO_MATERIAL")).asFloat();
        if (!counted.contains(material))
            continue;
        const double expected = q->field(QStringLiteral("ESPERADA")).asFloat();
        const double count = counted.value(material);
        if (std::abs(count - expected) < 0.00005)
            continue;
        beyond =
            beyond || std::abs(count - expected) > std::abs(expected) * setting.tolerance / 100 + 0.00005;
        differences += QStringLiteral("\rMaterial %1 - %2: esperado %3, conferido %4")
                           .arg(QLocale::c().toString(material), q->field(QStringLiteral("NOME")).asString(),
                                number(expected), number(count));
    }
    if (differences.isEmpty())
        return;
    const QString listing = QStringLiteral("Diferenças da contagem:") + differences + u'\r';
    const QString tolerance = QLocale().toString(setting.tolerance, 'f', 2) + u'%';
    if (!beyond) {
        MessageService::information(listing);
        return;
    }
    if (setting.refuse) {
        MessageService::error(
            listing + QStringLiteral("Fechamento não permitido: há diferenças acima da tolerância de %1.")
                          .arg(tolerance));
        throw platform::Abort();
    }
    if (MessageService::show(
            MessageService::Kind::Confirmation,
            listing +
                QStringLiteral("Há diferenças acima da tolerância de %1. Fechar assim mesmo?").arg(tolerance),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        throw platform::Abort();
}
