#pragma once

#include "labels/TEtiqueta.h"

#include <QList>
#include <QString>
#include <QVariant>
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
    // When the label's pieces are traced, `permitida` counts them again with
    // the production-order item locked until the lot is in: false writes nothing.
    bool gravarLote(const std::function<bool()>& permitida = {});
    // Puts the box on a shelf position and commits.
    void atualizarPrateleira();
    // Adds one slaughter lot's pieces to the label's lot.
    void atualizarLoteAbate(const QVariant& idLoteAbate, const QVariant& quantidadePeca);
    // Undoes the shelf position, the lot (storing the reason) and the
    // reprocessing booking, all or nothing. The previous lot comes back as it
    // was only when this label's booking of it is in the database, whatever
    // became of the commit that wrote it. A cancel that meets the undo (the
    // module closing as the label fails) does not leave the lot behind: the
    // undo runs once more.
    void desfazer(const QString& motivo);

private:
    // The previous lot of a reprocessed label before this label booked it out.
    struct LoteAnterior {
        int reprocessamento = 0;
        int cancelado = 0;
        QVariant lancamento; // the ledger entry of the booking
    };

    void travarItem();
    void inserirLote();
    void reprocessar();
    // The stock-ledger entries of the previous lot.
    QVariantList lancamentosAnteriores();
    void desfazerRegistros(const QString& motivo);
    void restaurarLoteAnterior();
    void vincularEtiquetasInternas(const QList<double>& etiquetas);
    // The caller's internal labels when its dataset is open.
    std::optional<QList<double>> etiquetasInternas();
    void reabrirEtiquetasInternas();
    void gerarProducaoAutomatica();

    TEtiqueta& etq_;
    QString banco_;
    Chamada naThreadPrincipal_;
    std::optional<LoteAnterior> anterior_;
};
