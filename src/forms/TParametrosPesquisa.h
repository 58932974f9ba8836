#pragma once

#include "forms/SearchStatement.h"

#include <QString>
#include <QVariant>

namespace forms {

// What the next opening of the multi-select search dialog works on; the
// dialog puts these reset values back after every opening.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3; // "Contendo"
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

} // namespace forms
