#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The shared database routines: one statement per call on a temporary query
// on the shared connection (database "Data_Base" unless a name is passed).

// The server's clock, to the second.
QDateTime DataHoraServidor();
// The session's database user.
QString UsuarioBanco();
// The session's current company, as a 32-bit integer.
QVariant EmpresaAtual();
// The company's name in upper case; "<Todas>" for a code <= 0, without a query.
QString NomeEmpresa(double Codigo);
// The next value of a sequence; any failure reads "Sequence <name> não existe!".
double ProximoValorSequencia(const QString& Sequencia);
// The first column of the first row of Tabela where CampoChave = Valor (and
// Filtro); null when there is none. The names are the program's own, never a user's.
QVariant BuscaValorCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                         const QString& Filtro, const QVariant& Valor);
// Empties one list of the IN-clause work table.
void LimpaClausulaIn(int Chave);
// Adds a number, a date-time or a text to a list of the IN-clause work table;
// any other kind of value raises "Tipo de dado inválido!".
void InsereClausulaIn(int Chave, const QVariant& Valor);
// The client computer of a remote session, else this computer, in upper case.
QString NomeComputadorCliente();
// Stamps a label layout's date of use.
void RegistraUsoLayout(const QString& NomeBanco, double IdLayoutExp);
// UTF-16 little-endian text from its hexadecimal digits; never raises.
QString HexParaTexto(const QByteArray& Hex);
