#pragma once

#include <QString>
#include <optional>

// The supplier network rule shared by the access key and the invoice XML: an
// invoice may come from the order's supplier or from another company of its
// network (the same head office, NVL(CGC_MATRIZ, CGC)).
class RedeFornecedor {
public:
    struct Fornecedor {
        double codigo = 0;
        QString razaoSocial;
        QString rede; // the head office's CNPJ, or its own
    };

    // The first supplier whose CNPJ or CPF has these letters and digits; none when there is none.
    static std::optional<Fornecedor> porDocumento(const QString& cpfCnpj);
    // The network of a supplier by its code; empty when it is unknown.
    static QString doFornecedor(double codigo);
    static bool mesmaRede(double fornecedorNota, const QString& redeNota, double fornecedorCompra,
                          const QString& redeCompra);
};
