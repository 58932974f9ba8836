#pragma once

#include "labels/TParametrosEtiquetaList.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

// A ZPL template filled from one result row: "<<NAME>>" takes the column's
// text and "<<UNICODE NAME>>" the column's hexadecimal UTF-16 text decoded.
// A placeholder is filled only when written with the column's name in its
// exact case; then every occurrence is filled, in any case. A value prints
// as text: in field data its ^ and ~ (and the field's escape character) go
// in as the field's ^FH escapes, a ^FH added to a field that needs one and
// has none; a value without them goes in as it is.
QString PreencherEtiquetaZPL(QString modelo, const QList<std::pair<QString, QString>>& colunas);

// Prints a template layout: the template of the printer's resolution
// ("1" 203, "2" 300, "3" 600 dpi; empty = the station's) filled once per row
// of the layout's statement (or of sql when given) and sent to the port; the
// layout's use is stamped per label. Raises the layout's error texts.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& parametros, const QString& porta, const QString& sql,
                         QString resolucao, double idLayout);

// A layout identifier as messages show it: the shortest decimal text (25.7, 25).
QString NumeroLayout(double idLayout);

// The station's printer resolution code, "1" when the station has none.
QString ResolucaoDaEstacao();

// Dots per inch of a resolution code; 0 for a code that selects no template.
int DpiDaResolucao(const QString& resolucao);

// Fills the template of a resolution code once per row of the layout's
// statement (or of sql when given) and hands each label to `etiqueta`,
// which returns false to stop. Nothing is sent. Raises the layout's error texts.
void PreencherEtiquetasZPL(const TParametrosEtiquetaList& parametros, const QString& sql,
                           const QString& resolucao, double idLayout,
                           const std::function<bool(const QString&)>& etiqueta);
