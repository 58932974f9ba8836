/*
 * Reads an invoice's XML from a table by access key. The query returns the stored length and, only
 * within the limit, the XML itself, so an oversized row is reported by its size without being
 * transferred. A failed query means the table is unavailable; no row means null; an oversized row
 * is refused; otherwise the text is parsed as UTF-8.
 */
#include "invoice/TabelaNotasFiscais.h"

#include "invoice/OrigemIndisponivel.h"
#include "platform/db/TempQuery.h"

namespace invoice {

std::unique_ptr<DocumentoXml> TabelaNotasFiscais::buscar(const QString& chave) {
    platform::db::TempQuery q;
    // An oversized document is measured on the server, never fetched.
    q->setSql({QStringLiteral("SELECT LENGTH(X.XML) TAMANHO,"),
               QStringLiteral("       CASE WHEN LENGTH(X.XML) <= :LIMITE THEN X.XML END XML"),
               QStringLiteral("FROM ZEMTA_FIS.NOTA_FISCAL_XML X"),
               QStringLiteral("WHERE X.CHAVE_ACESSO = :CHAVE_ACESSO")});
    // The limit is passed as a float parameter.
    q->paramByName(QStringLiteral("LIMITE")).setAsFloat(double(DocumentoXml::TamanhoMaximo));
    q->paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(chave);
    try {
        q->open();
    } catch (const platform::DatabaseError& e) {
        throw OrigemIndisponivel(
            QStringLiteral("Tabela ZEMTA_FIS.NOTA_FISCAL_XML ilegível: %1").arg(e.message()));
    }
    if (q->isEmpty())
        return nullptr;
    // A null XML here means the CASE cut it: the stored length was above the limit. The message
    // reports that length as characters.
    if (q->field(QStringLiteral("XML")).isNull())
        throw platform::Error(QStringLiteral("XML da nota fiscal recusado: %1 caracteres na tabela "
                                             "ZEMTA_FIS.NOTA_FISCAL_XML, acima do limite de %2 bytes.")
                                  .arg(q->field(QStringLiteral("TAMANHO")).asString())
                                  .arg(DocumentoXml::TamanhoMaximo));
    // The text is encoded to UTF-8 before parsing, and the byte count can exceed the character
    // count measured above.
    return std::make_unique<DocumentoXml>(q->field(QStringLiteral("XML")).asString().toUtf8());
}

QString TabelaNotasFiscais::descricao() const {
    return QStringLiteral("tabela ZEMTA_FIS.NOTA_FISCAL_XML");
}

} // namespace invoice
