#pragma once

#include "labels/TEtiqueta.h"

#include <QByteArray>

// A label record as a labelling station hands it over, written as a JSON
// object with the record's field names ("qtdEtiquetas": 2, "dataValidade":
// "2026-12-31T23:59:00", "listaLoteAbate": [{"idLoteAbate": 1,
// "quantidadePeca": 3}]). Controls and datasets cannot come from a file.
class EtiquetaJson {
public:
    // Raises platform::Error naming the field for an unknown name or a value of the wrong kind.
    static TEtiqueta ler(const QByteArray& json);
};
