#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// A named value for a parameter of a layout's statement, with the data type
// to give it: 1 text, 3 integer, 6 number, 9 date, 11 date-time.
struct TParametrosEtiqueta {
    enum TipoDados { Texto = 1, Inteiro = 3, Numero = 6, Data = 9, DataHora = 11 };

    QString nome;
    QVariant valor;
    int tipoDados = Texto;
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// The parameter values prepared for a layout; owns its entries.
class TParametrosEtiquetaList {
public:
    int Add(const TParametrosEtiqueta& Value);
    PParametrosEtiqueta Get(int Index) const { return entradas_.at(Index).get(); }
    int Count() const { return int(entradas_.size()); }
    // The first entry whose name equals ParamName in any case; nullptr when none.
    PParametrosEtiqueta GetParam(const QString& ParamName) const;

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> entradas_;
};
