#pragma once

#include <QDateTime>
#include <QString>

// The traceability origin of raw material: one received item, what was
// received of it and what production has already used.
struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

// Fills the record for a traceable item; with no lot of it every number is 0.
void CarregarRastreioOrigem(TRastreioOrigem& rastreio, double idRastreio);
