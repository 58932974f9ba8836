#pragma once

#include "invoice/NotaFiscal.h"

#include <QVector>

namespace invoice {

// An invoice item with the material of ours it stands for.
struct ItemPareado {
    enum class Por { Codigo, Gtin, Nenhum };
    ItemNotaFiscal item;
    Por por = Por::Nenhum;
    double material = 0; // 0: paired with nothing
    double fator = 1;    // our units in one of the supplier's commercial units
    double quantidade() const { return item.quantidadeComercial * fator; }
};

// Pairs the items of a supplier's invoice with the materials of a purchase
// order: by the supplier's code in its commercial unit, paired once by the
// clerk (ZEMTA_MAT.MATERIAL_FORNECEDOR, with its conversion factor), else by the
// item's GTIN among the bar codes of the purchase order's materials (the
// package's units being the factor). Two statements in all, whatever the
// item count.
class PareamentoItens {
public:
    static QVector<ItemPareado> parear(const NotaFiscal& nota, double fornecedor, double anoOrdemCompra,
                                       double numeroOrdemCompra);
    // The clerk's pairing, kept for this supplier's later invoices of the code
    // in this commercial unit.
    static void gravar(double fornecedor, const QString& codigo, const QString& unidadeComercial,
                       double material, double fator);
};

} // namespace invoice
