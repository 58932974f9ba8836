#pragma once

#include "labels/TEtiqueta.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The stock records a production label writes, and their undo when the label
// is not printed. Statements run on the job's connection; the caller's
// datasets are touched only through `naThreadPrincipal`.
class RegistrosProducao {
public:
    using Chamada = std::function<void(const std::function<void()>&)>;

    RegistrosProducao(TEtiqueta& etiqueta, const QString& banco, Chamada naThreadPrincipal);

    // Writes the entry lot with its reprocessing booking, internal labels and
    // automatic-production row, all or nothing. Sets idLoteEntradaGerado.
    void gravarLote();
    // Puts the box on a shelf position and commits.
    void atualizarPrateleira();
    // Adds one slaughter lot's pieces to the label's lot.
    void atualizarLoteAbate(const QVariant& idLoteAbate, const QVariant& quantidadePeca);
    // Undoes the shelf position, the lot (storing the reason) and the
    // reprocessing booking, and commits.
    void desfazer(const QString& motivo, bool desfazerReprocessamento);

private:
    void inserirLote();
    void reprocessar();
    void vincularEtiquetasInternas(const QList<double>& etiquetas);
    // The caller's internal labels when its dataset is open.
    std::optional<QList<double>> etiquetasInternas();
    void reabrirEtiquetasInternas();
    void gerarProducaoAutomatica();

    TEtiqueta& etq_;
    QString banco_;
    Chamada naThreadPrincipal_;
};
