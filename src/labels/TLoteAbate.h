#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// One slaughter lot and the number of pieces of a label taken from it.
struct TLoteAbate {
    QVariant idLoteAbate;
    QVariant quantidadePeca;

    bool operator==(const TLoteAbate&) const = default;
};

// Slaughter-lot shares of a label: a text per entry with its share, part of
// the record's value (each job has its own copy).
using TListaLoteAbate = QList<std::pair<QString, TLoteAbate>>;
