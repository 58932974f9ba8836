// Uses the module's public routines from outside its build.
#include "module/FiscalRoutines.h"

#include <iostream>

int main() {
    QString cnpj = QStringLiteral("12345678000195");
    const QString formatted = FormataCNPJ(cnpj);
    std::cout << formatted.toStdString() << "\n";
    return formatted == QStringLiteral("12.345.678/0001-95") ? 0 : 1;
}
