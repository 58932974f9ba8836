#pragma once

#include "labels/TEtiqueta.h"
#include "labels/TParametrosEtiquetaList.h"

#include <optional>

namespace platform::db {
class Param;
}

// The values that a layout's statement may ask of the label job, by
// parameter name in any case. Template and export layouts differ in a few.
class ParametrosLayout {
public:
    enum class Tipo { Template, Exportacao };

    ParametrosLayout(const TEtiqueta& etiqueta, Tipo tipo, int quantidadeEtiquetasInternas);

    // The entry for a parameter name; nothing when the job does not fill it.
    std::optional<TParametrosEtiqueta> valor(const QString& nome) const;

    // The entries a template layout's statement asks for, prepared on the
    // database of that name; an internal label adds its four own.
    TParametrosEtiquetaList paraComando(const QString& sql, const QString& database) const;

    // Gives a statement parameter the entry's data type, then its value;
    // false when the value does not fit the type.
    static bool atribuir(platform::db::Param& parametro, const TParametrosEtiqueta& entrada);

private:
    std::optional<TParametrosEtiqueta> comum(const QString& nome) const;
    std::optional<TParametrosEtiqueta> soTemplate(const QString& nome) const;
    QVariant empresa() const;

    const TEtiqueta& etiqueta_;
    Tipo tipo_;
    int quantidadeEtiquetasInternas_;
};
