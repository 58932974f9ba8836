#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The database side of a purchase order's physical check, shared by the list
// and detail screens and by every other client that works a check as a clerk
// does (the warehouse load of bench/): one statement per routine, on the
// calling thread's "Data_Base".
class ConferenciaCompra {
public:
    // A check with the invoice it holds.
    struct Andamento {
        double id = 0;
        double numeroNota = 0;
        QString serie;
        double fornecedorNota = 0;
    };
    // The invoice's number and series an access key carries (positions 26-34
    // and 23-25), as the header keeps them: a numeric series without its zeros.
    struct NotaDaChave {
        QString numero;
        QString serie;
    };
    static NotaDaChave notaDaChave(const QString& chave);
    // What the order still expects of a material: its quantities less what
    // earlier receipts brought.
    struct Esperado {
        double material = 0;
        QString nome;
        QString unidade;
        double quantidade = 0;
    };
    // Per material of the order, by code.
    static std::vector<Esperado> esperado(double ano, double numero);
    // The newest check of the order in progress, by the rule that the list's
    // waiting rows follow (id 0 when none), as stored now.
    static Andamento emAndamento(double ano, double numero);
    // The check of a waiting row: the one in progress that another clerk
    // has generated (and perhaps given an invoice) since the list was read,
    // else a new one. Key 1 of the work list must be empty.
    static Andamento emAndamentoOuNova(double ano, double numero);
    // The check's situation as stored now (empty when there is no such check).
    static QString situacao(double id);
    static bool existeQuantidadeConferida(double id);
    // Links the entry invoice of that number, series and supplier at the company.
    static void vincularNotaEntrada(double id, double empresa, double notaEntrada, const QString& serie,
                                    double fornecedor);
    // Sets the situation, only from the one shown; the rows changed (0: it changed meanwhile).
    static int gravarSituacao(double id, const QString& nova, const QString& exibida);

    // The detail's statements: its items, how an item and the header are written.
    static QStringList itens();
    static QStringList gravacaoItem();
    static QStringList gravacaoCabecalho();

private:
    // Records the order's earlier checks in key 1 of the work list, then
    // generates the new one (none when another clerk's generation won).
    static void gerar(double ano, double numero);
};
