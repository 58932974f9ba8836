#pragma once

#include <QDateTime>
#include <QString>

// Brazilian fiscal document numbers: the CNPJ mask and the NF-e access-key
// check, with the text helpers under them. No database access.

// Keeps the digits, pads them to 14 and writes 99.999.999/9999-99; Documento
// receives the result. Raises when there is no digit. An alphanumeric CNPJ
// (twelve characters 0-9 or A-Z, then two digits; lower case taken as upper)
// keeps its characters in the same positions: 12.ABC.345/01DE-35.
QString FormataCNPJ(QString& Documento);

// Checks a 44-character NF-e access key, whose positions 7 to 20 may hold the
// letters of an alphanumeric CNPJ (lower case taken as upper); with CNPJ
// given, also that it agrees with the typed invoice data. Mensagem is empty
// when the key is accepted.
void ValidaChaveAcessoNFe(const QString& Chave, int CodigoUF, const QString& CNPJ,
                          const QDateTime& DataEmissao, int Modelo, int Serie, int Numero,
                          const QString& CNPJAlternativo, QString& Mensagem);

// Only the space character counts as blank.
QString TiraEspacosDireita(const QString& S);
QString TiraEspacosEsquerda(const QString& S);
QString TiraEspacos(const QString& S);
QString ReplicaCaractere(QChar C, int N);
// Zeros for (Largura - untrimmed length of S), then S trimmed.
QString ZerosEsquerda(const QString& S, int Largura);
// Modulo-11 check digit with weights 2..Base from the right; each character
// counts as its code minus 48 ('0'-'9' 0-9, 'A'-'Z' 17-42); raises on any
// other character, lower case included.
QString DigitoModulo11(const QString& S, int Base, bool Resto);
