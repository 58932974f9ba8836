#include "labels/TParametrosEtiquetaList.h"

int TParametrosEtiquetaList::Add(const TParametrosEtiqueta& Value) {
    entradas_.push_back(std::make_unique<TParametrosEtiqueta>(Value));
    return int(entradas_.size()) - 1;
}

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString& ParamName) const {
    const QString procurado = ParamName.toUpper();
    for (const auto& entrada : entradas_)
        if (entrada->nome.toUpper() == procurado)
            return entrada.get();
    return nullptr;
}
