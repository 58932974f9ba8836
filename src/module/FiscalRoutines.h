#pragma once

#include <QDateTime>
#include <QString>

// Brazilian fiscal document numbers: the CNPJ mask and the NF-e access-key
// check, with the text helpers under them. No database access.

// Keeps the digits, pads them to 14 and writes 99.999.999/9999-99; Documento
// receives the result. Raises when there is no digit.
QString FormataCNPJ(QString& Documento);

// Checks a 44-digit NF-e access key; with CNPJ given, also that it agrees
// with the typed invoice data. Mensagem is empty when the key is accepted.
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
// Modulo-11 check digit with weights 2..Base from the right; raises on a non-digit.
QString DigitoModulo11(const QString& S, int Base, bool Resto);
