#pragma once

#include <QString>
#include <QVector>

namespace invoice {

// One finding of the invoice check: what was checked and passed, what was
// checked and failed, and what could not be checked (never counted as passed).
struct Constatacao {
    enum class Resultado { Conferido, Recusado, NaoConferido };
    Resultado resultado;
    QString texto;
};

using Constatacoes = QVector<Constatacao>;

} // namespace invoice
