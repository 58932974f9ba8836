#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace platform::db {
class Query;
}

// The pieces of an export layout: the SELECT over the layout's data
// statement built from its fields, and the text its result makes.
class LayoutExportacao {
public:
    // One field row of the layout (record order and fixed flag included).
    struct Campo {
        QString tipo;
        QString formato;
        QString tamanho;
        QString conteudo;
        QString ordemRegistro;
        int fixo = 0;
        int eliminaEspacoVazio = 0;
    };

    // Appends the field's expression to the select list (first "SELECT ",
    // then ", " and a carriage return); a column of another data type adds
    // nothing. tipoColuna is the data type of the column named by the field.
    static void MontarCampoLayout(QString& selectList, const Campo& campo, QMetaType::Type tipoColuna);
    // The field reads a column (kinds "V" and "U").
    static bool ehColuna(const Campo& campo) { return campo.tipo == "V" || campo.tipo == "U"; }

    // The statement that renders the data statement's rows.
    static QString comandoSaida(const QString& selectList, const QString& comandoDados);

    // The record key of a result column: its name up to the first "_".
    static QString chaveRegistro(const QString& coluna);
    // The lines of the label file: one per record key change, each trimmed.
    static QStringList linhasArquivo(platform::db::Query& saida);
    // The text sent at once in direct mode; "UNICODE" columns decoded from hexadecimal.
    static QString textoDireto(platform::db::Query& saida);
};
