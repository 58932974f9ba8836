#pragma once

#include "platform/print/PortNames.h"

#include <QString>
#include <QStringList>
#include <chrono>

// The module's settings file: the connection of its own and the passwords it
// needs, which never live in the code, and where the DOS port names print. The file is conferencia.ini beside
// the library, or the one CONFERENCIA_SETTINGS names; a file that others than its owner may read or write is
// refused.
class ModuleSettings {
public:
    QString serverName;
    QString password;
    QString rolePassword;
    // The defaults when the file cannot be used.
    platform::print::PortNames ports = platform::print::PortNames::defaults();
    // How long a label's send to its port or spooler may take ([Etiquetas] TempoEnvio, in seconds).
    std::chrono::milliseconds labelSendTimeout = std::chrono::seconds(30);
    // Where the supplier's invoice XML is looked up on receipt ([NFe] Origens: "pasta" and/or "tabela", in
    // order, and/or "servidor"); none leaves the feature off. Pasta is the folder of XML files; Servidor the
    // address of the in-house data server's stored invoices and Grupo its group; CertificadosConfiaveis a
    // folder of trusted root certificates (PEM or DER) the signing certificate must chain to.
    QStringList nfeOrigens;
    QString nfePasta;
    QString nfeServidor;
    QString nfeGrupo;
    QString nfeCertificadosConfiaveis;
    // How far the count may differ from the invoice, in percent of the invoiced quantity ([NFe] Tolerancia),
    // and whether closing beyond it is refused instead of confirmed ([NFe] RecusarDivergencia=S).
    double nfeTolerancia = 0;
    bool nfeRecusarDivergencia = false;
    // Why the file could not be used; empty when it was read.
    QString problem;

    static ModuleSettings load();
    static QString fileName();
};
