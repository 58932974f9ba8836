#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// One slaughter lot and the number of pieces of a label taken from it.
struct TLoteAbate {
    QVariant idLoteAbate;
    QVariant quantidadePeca;
};

// Slaughter-lot shares of a label: a text per entry with its share. The job
// started with the record takes ownership of the list and its shares (so a
// record with a list starts one job).
using TListaLoteAbate = QList<std::pair<QString, TLoteAbate*>>;
