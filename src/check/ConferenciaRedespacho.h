#pragma once

#include <QString>
#include <QStringList>

// The database side of a redispatch check, shared by the list and detail
// screens and by every other client that works a redispatch as a clerk does
// (the warehouse load of bench/), on the calling thread's "Data_Base".
class ConferenciaRedespacho {
public:
    // Makes the order's redispatch items, as opening its check does.
    static void gerarItens(double ano, double numero);
    // Sets the situation, only from the one shown; the rows changed (0: it changed meanwhile).
    static int gravarSituacao(double ano, double numero, const QString& nova, const QString& exibida);

    // The detail's statements: its items and how an item is written.
    static QStringList itens();
    static QStringList gravacaoItem();
};
