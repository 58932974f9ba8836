/*
 * Pairs invoice items with materials from two lookup tables, each loaded by one query per call.
 * The first holds the supplier's saved pairings, keyed by product code and normalised commercial
 * unit; the second holds the bar codes of the purchase order's materials. parear tries the code
 * first and the 14-digit GTIN second; otherwise the item is left with Nenhum, material 0 and
 * factor 1. gravar stores a pairing with an update and, when no row was changed, an insert. It
 * normalises the unit the same way, so parear can find the pairing again.
 */
#include "invoice/PareamentoItens.h"

#include "module/SharedRoutines.h"
#include "platform/db/TempQuery.h"

#include <QHash>
#include <QRegularExpression>

namespace invoice {

namespace {

using platform::db::TempQuery;

// Defaults to factor 1, the same neutral factor an unpaired ItemPareado keeps.
struct Par {
    double material = 0;
    double fator = 1;
};

// The factor holds for the unit the code was paired in: the same code billed
// in another unit (boxes instead of pieces) is another pairing.
QString unidade(const QString& unidadeComercial) {
    // " cx" and "CX" give the same key, both when read and when stored.
    return unidadeComercial.trimmed().toUpper();
}

// The code and the normalised unit are joined by a newline into one hash key, such as "123\nCX".
QString codigoNaUnidade(const QString& codigo, const QString& unidadeComercial) {
    return codigo + u'\n' + unidade(unidadeComercial);
}

// Loads every pairing of this supplier at once. If two rows give the same key, QHash::insert keeps
// the later row.
QHash<QString, Par> codigosDoFornecedor(double fornecedor) {
    TempQuery q;
    q->setSql({QStringLiteral(
                   "SELECT MF.CODIGO_PRODUTO, MF.UNIDADE_COMERCIAL, MF.CODIGO_MATERIAL, MF.FATOR_CONVERSAO"),
               QStringLiteral("FROM ZEMTA_MAT.MATERIAL_FORNECEDOR MF"),
               QStringLiteral("WHERE MF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")});
    q->paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
    q->open();
    QHash<QString, Par> pares;
    for (q->first(); !q->eof(); q->next())
        pares.insert(codigoNaUnidade(q->fieldAt(0).asString(), q->fieldAt(1).asString()),
                     {q->fieldAt(2).asFloat(), q->fieldAt(3).asFloat()});
    return pares;
}

// Loads the bar codes of every material on the order's items, keyed by the text as stored. The
// package quantity becomes the factor.
QHash<QString, Par> gtinsDaOrdemCompra(double ano, double numero) {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT CB.CODIGO_BARRAS, CB.CODIGO_MATERIAL, CB.QUANTIDADE_EMBALAGEM"),
               QStringLiteral("FROM ZEMTA_MAT.MATERIAL_CODIGO_BARRAS CB"),
               QStringLiteral("WHERE CB.CODIGO_MATERIAL IN (SELECT I.CODIGO_MATERIAL"),
               QStringLiteral("                               FROM ZEMTA_MAT.ITEM_COMPRA I"),
               QStringLiteral("                              WHERE I.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA"),
               QStringLiteral(
                   "                                AND I.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA)")});
    q->paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano);
    q->paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(numero);
    q->open();
    QHash<QString, Par> pares;
    for (q->first(); !q->eof(); q->next())
        pares.insert(q->fieldAt(0).asString(), {q->fieldAt(1).asFloat(), q->fieldAt(2).asFloat()});
    return pares;
}

// GTIN-8, -12, -13 and -14 as the bar codes are kept: 14 digits; "SEM GTIN" is none.
QString gtin14(const QString& gtin) {
    // Accepts 8 digits or 12 to 14 digits and left-pads them with zeros: "7891234567895" becomes
    // "07891234567895". "SEM GTIN", other lengths and any non-digit give an empty string.
    static const QRegularExpression digitos(QStringLiteral("^(\\d{8}|\\d{12,14})$"));
    return digitos.match(gtin).hasMatch() ? gtin.rightJustified(14, u'0') : QString();
}

} // namespace

QVector<ItemPareado> PareamentoItens::parear(const NotaFiscal& nota, double fornecedor, double anoOrdemCompra,
                                             double numeroOrdemCompra) {
    const QHash<QString, Par> codigos = codigosDoFornecedor(fornecedor);
    const QHash<QString, Par> gtins = gtinsDaOrdemCompra(anoOrdemCompra, numeroOrdemCompra);
    QVector<ItemPareado> itens;
    itens.reserve(nota.itens.size());
    for (const ItemNotaFiscal& item : nota.itens) {
        // Starts unpaired (Nenhum, material 0, factor 1) and stays so when neither lookup finds
        // the item. A code pairing wins even when the GTIN would also match.
        ItemPareado p{item};
        if (const auto c = codigos.constFind(codigoNaUnidade(item.codigo, item.unidadeComercial));
            c != codigos.cend())
            p = {item, ItemPareado::Por::Codigo, c->material, c->fator};
        else if (const auto g = gtins.constFind(gtin14(item.gtin)); g != gtins.cend())
            p = {item, ItemPareado::Por::Gtin, g->material, g->fator};
        itens << p;
    }
    return itens;
}

// A code paired again (by another clerk meanwhile) takes the latest pairing.
void PareamentoItens::gravar(double fornecedor, const QString& codigo, const QString& unidadeComercial,
                             double material, double fator) {
    // Both statements bind the same seven named parameters; the UPDATE uses all of them. The
    // lambda returns the rows affected, which decides whether to insert.
    const auto executar = [&](const QStringList& sql) {
        TempQuery q;
        q->setSql(sql);
        q->paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
        q->paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigo);
        q->paramByName(QStringLiteral("UNIDADE_COMERCIAL")).setAsString(unidade(unidadeComercial));
        q->paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(material);
        q->paramByName(QStringLiteral("FATOR_CONVERSAO")).setAsFloat(fator);
        q->paramByName(QStringLiteral("USUARIO_INCLUSAO")).setAsString(UsuarioBanco());
        // The date comes from the server's clock, not the workstation's.
        q->paramByName(QStringLiteral("DATA_INCLUSAO")).setAsDate(DataHoraServidor().date());
        q->execSql();
        return q->rowsAffected();
    };
    // When the UPDATE changes no row, this supplier has no pairing yet for this code and unit, so
    // one is inserted.
    if (executar(
            {QStringLiteral("UPDATE ZEMTA_MAT.MATERIAL_FORNECEDOR"),
             QStringLiteral("   SET CODIGO_MATERIAL = :CODIGO_MATERIAL, FATOR_CONVERSAO = :FATOR_CONVERSAO,"),
             QStringLiteral("       USUARIO_INCLUSAO = :USUARIO_INCLUSAO, DATA_INCLUSAO = :DATA_INCLUSAO"),
             QStringLiteral(" WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
             QStringLiteral("   AND CODIGO_PRODUTO = :CODIGO_PRODUTO"),
             QStringLiteral("   AND UNIDADE_COMERCIAL = :UNIDADE_COMERCIAL")}) == 0)
        executar({QStringLiteral("INSERT INTO ZEMTA_MAT.MATERIAL_FORNECEDOR"),
                  QStringLiteral("  (CODIGO_FORNECEDOR, CODIGO_PRODUTO, UNIDADE_COMERCIAL, CODIGO_MATERIAL,"),
                  QStringLiteral("   FATOR_CONVERSAO, USUARIO_INCLUSAO, DATA_INCLUSAO)"),
                  QStringLiteral("VALUES (:CODIGO_FORNECEDOR, :CODIGO_PRODUTO, :UNIDADE_COMERCIAL, "
                                 ":CODIGO_MATERIAL,"),
                  QStringLiteral("        :FATOR_CONVERSAO, :USUARIO_INCLUSAO, :DATA_INCLUSAO)")});
}

} // namespace invoice
