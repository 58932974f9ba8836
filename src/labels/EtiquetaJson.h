#pragma once

#include "labels/TEtiqueta.h"

#include <QByteArray>

// A label record as a labelling station hands it over, written as a JSON
// object with the record's field names ("qtdEtiquetas": 2, "dataValidade":
// "2026-12-31T23:59:00", "listaLoteAbate": [{"idLoteAbate": 1,
// "quantidadePeca": 3}]). Controls and datasets cannot come from a file.
class EtiquetaJson {
public:
    // Far beyond any station's record (a few kilobytes, a box's few slaughter
    // lots), far below what would strain the memory of reading it.
    static constexpr qsizetype tamanhoMaximo = 1024 * 1024;
    static constexpr qsizetype maximoLotesAbate = 1000;

    // Raises platform::Error naming the field for an unknown name, a name
    // given twice, a value of the wrong kind or a text holding a NUL
    // character; and for a record or a list beyond its limit.
    static TEtiqueta ler(const QByteArray& json);
};
