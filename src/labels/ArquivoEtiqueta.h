#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

// The temporary file of an export label: "etiqueta_" + box number in a folder
// of the user's own (mode 0700), created exclusively so that nobody can plant
// or swap it; when the name is taken, the name gets the clock's stamp
// "DDMMYY_HH_NN_SS", tried up to eleven times. The file is removed with the object.
class ArquivoEtiqueta {
public:
    using Relogio = std::function<QDateTime()>;

    // Raises an error when the folder is not the user's own or every name is taken.
    explicit ArquivoEtiqueta(const QString& numeroCaixa,
                             const Relogio& relogio = &QDateTime::currentDateTime);
    ~ArquivoEtiqueta();

    const QString& nome() const { return nome_; }
    QFile& arquivo() { return arquivo_; }

    static QString pasta();

private:
    bool criar(const QString& nome);

    QString nome_;
    QFile arquivo_;
};
