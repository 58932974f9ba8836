#pragma once

#include "labels/TEtiqueta.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// The checks a production line's label must pass before it is recorded and
// printed. A failed check shows its message (with the error sound) and the
// label fails; most later checks run only while the label is still valid.
class ValidacaoProducao {
public:
    using Mensagem = std::function<void(const QString& texto, int tamanhoFonte)>;

    ValidacaoProducao(const TEtiqueta& etiqueta, const QString& banco, Mensagem mostrar);
    // Runs every check in order; true when the label may be produced.
    bool validar();
    // Whether the pieces traced to the raw material refuse the label: none
    // when they allow it, else the message, empty when they cannot be counted
    // (the label then fails without a word).
    std::optional<QString> recusaPecasRastreaveis() const;
    static constexpr int tamanhoFontePecasRastreaveis = 18;

private:
    void falhar(const QString& texto, int tamanhoFonte);
    void falharEmSilencio() { valida_ = false; }
    bool retorno() const { return etq_.etiquetaRetornoMateriaPrima; }

    void pecasRastreaveis();
    void codigoFabrica();
    void dadosDaOrdem();
    void situacaoDoItem();
    void ordemGenerica();
    void idiomaEPeso();
    void dataProducao();
    void dataValidade();
    void ordemIniciada();
    void rendimento();
    void saldoRastreado();
    void saldoRetorno();

    const TEtiqueta& etq_;
    QString banco_;
    Mensagem mostrar_;
    QDateTime agora_;
    bool valida_ = true;
};
