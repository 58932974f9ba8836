#include "labels/EtiquetaJson.h"

#include "platform/Error.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

using platform::Error;

namespace {

using Leitor = std::function<void(TEtiqueta&, const QJsonValue&)>;

[[noreturn]] void invalido(const QString& campo) {
    throw Error(QStringLiteral("Campo %1: valor inválido.").arg(campo));
}

// A NUL character would cut the text short on its way to the database and the printer.
QString texto(const QString& campo, const QString& valor) {
    if (valor.contains(QChar(u'\0')))
        throw Error(QStringLiteral("Campo %1: o texto contém um caractere nulo.").arg(campo));
    return valor;
}

template <typename T> Leitor campo(const QString& nome, T TEtiqueta::*membro) {
    return [nome, membro](TEtiqueta& etq, const QJsonValue& v) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.isBool())
                invalido(nome);
            etq.*membro = v.toBool();
        } else if constexpr (std::is_integral_v<T>) {
            // A count or a flag is a whole number its field can hold.
            const double n = v.toDouble();
            if (!v.isDouble() || n != std::trunc(n) || n < double(std::numeric_limits<T>::min()) ||
                n > double(std::numeric_limits<T>::max()))
                invalido(nome);
            etq.*membro = static_cast<T>(n);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!v.isDouble())
                invalido(nome);
            etq.*membro = v.toDouble();
        } else if constexpr (std::is_same_v<T, QString>) {
            if (!v.isString())
                invalido(nome);
            etq.*membro = texto(nome, v.toString());
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            const QDateTime data = QDateTime::fromString(v.toString(), Qt::ISODate);
            if (!data.isValid())
                invalido(nome);
            etq.*membro = data;
        } else {
            static_assert(std::is_same_v<T, QVariant>);
            if (v.isArray() || v.isObject())
                invalido(nome);
            etq.*membro = v.isString() ? QVariant(texto(nome, v.toString())) : v.toVariant();
        }
    };
}

void lotesDeAbate(TEtiqueta& etq, const QJsonValue& v) {
    if (!v.isArray())
        invalido(QStringLiteral("listaLoteAbate"));
    const QJsonArray entradas = v.toArray();
    if (entradas.size() > EtiquetaJson::maximoLotesAbate)
        throw Error(QStringLiteral("Campo listaLoteAbate: mais de %1 lotes de abate.")
                        .arg(EtiquetaJson::maximoLotesAbate));
    for (const QJsonValue& item : entradas)
        if (!item[QStringLiteral("idLoteAbate")].isDouble() ||
            !item[QStringLiteral("quantidadePeca")].isDouble())
            invalido(QStringLiteral("listaLoteAbate"));
    etq.listaLoteAbate.clear();
    for (const QJsonValue& item : entradas) {
        const double id = item[QStringLiteral("idLoteAbate")].toDouble();
        etq.listaLoteAbate.append({QString::number(id, 'g', 15),
                                   TLoteAbate{id, item[QStringLiteral("quantidadePeca")].toDouble()}});
    }
}

// The end of the JSON text that starts at `inicio` (its closing quote).
qsizetype fimDoTexto(const QByteArray& json, qsizetype inicio) {
    qsizetype i = inicio + 1;
    while (json[i] != '"')
        i += json[i] == '\\' ? 2 : 1;
    return i;
}

QString textoJson(const QByteArray& literal) {
    if (!literal.contains('\\'))
        return QString::fromUtf8(literal.mid(1, literal.size() - 2));
    return QJsonDocument::fromJson("[" + literal + "]").array().at(0).toString();
}

// The first name given twice in one object of a well-formed JSON text, as
// written; none when every object names each member once.
std::optional<QString> nomeRepetido(const QByteArray& json) {
    struct Nivel {
        bool objeto;
        bool esperaNome;
        QSet<QString> nomes;
    };
    std::vector<Nivel> niveis;
    for (qsizetype i = 0; i < json.size(); ++i) {
        switch (json[i]) {
        case '{':
        case '[':
            niveis.push_back({json[i] == '{', json[i] == '{', {}});
            break;
        case '}':
        case ']':
            niveis.pop_back();
            break;
        case ',':
            niveis.back().esperaNome = niveis.back().objeto;
            break;
        case '"': {
            const qsizetype fim = fimDoTexto(json, i);
            if (!niveis.empty() && niveis.back().esperaNome) {
                const QString nome = textoJson(json.mid(i, fim - i + 1));
                if (niveis.back().nomes.contains(nome))
                    return nome;
                niveis.back().nomes.insert(nome);
                niveis.back().esperaNome = false;
            }
            i = fim;
            break;
        }
        default:
            break;
        }
    }
    return std::nullopt;
}

#define CAMPO(nome)                                                                                          \
    { QStringLiteral(#nome), campo(QStringLiteral(#nome), &TEtiqueta::nome) }

const QHash<QString, Leitor>& leitores() {
    static const QHash<QString, Leitor> todos = {CAMPO(iteracaoEtiquetas),
                                                 CAMPO(geraLoteEntrada),
                                                 CAMPO(geraProducaoAutomatica),
                                                 CAMPO(validaTesteira),
                                                 CAMPO(seta2ViaImpressa),
                                                 CAMPO(idMotivoSegundaVia),
                                                 CAMPO(validaPcPrdRastreabilidade),
                                                 CAMPO(atualizaPrateleira),
                                                 CAMPO(usaSpoolImpressora),
                                                 CAMPO(imprimeTesteira),
                                                 CAMPO(utilizaRendimento),
                                                 CAMPO(OrdemProducaoGenerica),
                                                 CAMPO(retornoValidacaoTesteira),
                                                 CAMPO(qtdEtiquetas),
                                                 CAMPO(validaQtdMinima),
                                                 CAMPO(qtdPcMinima),
                                                 CAMPO(validaQtdMaxima),
                                                 CAMPO(qtdPcMaxima),
                                                 CAMPO(validaPesoMinimoMaximo),
                                                 CAMPO(pesoMinimo),
                                                 CAMPO(pesoMaximo),
                                                 CAMPO(ImprimePallet),
                                                 CAMPO(PreEtiquetaID),
                                                 CAMPO(PreEtiquetaQtdePecas),
                                                 CAMPO(PreEtiquetasLeitura),
                                                 CAMPO(idLoteEntradaGerado),
                                                 CAMPO(origemProcessoLinha),
                                                 CAMPO(operacaoProcessoTela),
                                                 CAMPO(sequencialProduto),
                                                 CAMPO(codigoProduto),
                                                 CAMPO(unidadeMedidaProduto),
                                                 CAMPO(tipoPrateleira),
                                                 CAMPO(portaImpressora),
                                                 CAMPO(qtdPC),
                                                 CAMPO(validaTara),
                                                 CAMPO(tara),
                                                 CAMPO(taraEmbalagem),
                                                 CAMPO(taraCaixa),
                                                 CAMPO(validaPeso),
                                                 CAMPO(pesoLiquido),
                                                 CAMPO(pesoBruto),
                                                 CAMPO(dataProducao),
                                                 CAMPO(dataImpressa),
                                                 CAMPO(validarDataValidade),
                                                 CAMPO(dataValidade),
                                                 CAMPO(dataAbate),
                                                 CAMPO(dataCongelamento),
                                                 CAMPO(sexo),
                                                 CAMPO(producao),
                                                 CAMPO(reimpressao),
                                                 CAMPO(reprocessamento),
                                                 CAMPO(reclassificacao),
                                                 CAMPO(tipoMovimento),
                                                 CAMPO(especieMovimento),
                                                 CAMPO(numeroCaixa),
                                                 CAMPO(codigoSif),
                                                 CAMPO(numeroLote),
                                                 CAMPO(idParametroLote),
                                                 CAMPO(idLocalProducao),
                                                 CAMPO(tipoEmbalagem),
                                                 CAMPO(idOrdemVenda),
                                                 CAMPO(sequencialPedido),
                                                 CAMPO(idTabelaPcp),
                                                 CAMPO(idItemTabelaPcp),
                                                 CAMPO(idLoteAnteriorRep),
                                                 CAMPO(cracha),
                                                 CAMPO(idCarcacaPesagem),
                                                 CAMPO(idLoteEntrada),
                                                 CAMPO(banda),
                                                 CAMPO(idLinhaProducao),
                                                 CAMPO(codigoEmpresa),
                                                 CAMPO(validaIdiomaProduto),
                                                 CAMPO(idIdioma),
                                                 CAMPO(idLayoutImpressao),
                                                 CAMPO(idLayoutImpressaoSecundaria),
                                                 CAMPO(imprimeCodigoFabricaCodBar),
                                                 CAMPO(codigoFabricaCodBar),
                                                 CAMPO(sqlFixaImpressao),
                                                 CAMPO(codigoCliente),
                                                 CAMPO(codigoProdutoSimilar),
                                                 CAMPO(sequencialProdutoSimilar),
                                                 CAMPO(idPallet),
                                                 CAMPO(idGancheira),
                                                 CAMPO(atualizaLoteAbate),
                                                 CAMPO(nomeTerminal),
                                                 CAMPO(pesoPadraoReal),
                                                 CAMPO(utilizaProcessoProducao),
                                                 CAMPO(idProcesso),
                                                 CAMPO(agruparProcesso),
                                                 CAMPO(qtdeVara),
                                                 CAMPO(idRecipienteIndustrial),
                                                 CAMPO(taraTotalVara),
                                                 CAMPO(pesoRecipiente),
                                                 CAMPO(rastreabilidade),
                                                 CAMPO(etiquetaInterna),
                                                 CAMPO(atualizarQuantidadeEtiquetasInternasImpressas),
                                                 CAMPO(dataBaseName),
                                                 CAMPO(setaImpressaoClassificacaoFinalRastreabilidade),
                                                 CAMPO(codigoBarrasEtiquetaInterna),
                                                 CAMPO(idRecepcaoOrigem),
                                                 CAMPO(idRastreioOrigem),
                                                 CAMPO(etiquetaRetornoMateriaPrima),
                                                 CAMPO(pesoRetornoMateriaPrima),
                                                 CAMPO(qtdeEtiquetaRetorno)};
    return todos;
}

#undef CAMPO

} // namespace

TEtiqueta EtiquetaJson::ler(const QByteArray& json) {
    if (json.size() > tamanhoMaximo)
        throw Error(QStringLiteral("O registro da etiqueta passa de %1 bytes.").arg(tamanhoMaximo));
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(json, &erro);
    if (!documento.isObject())
        throw Error(erro.error == QJsonParseError::NoError
                        ? QStringLiteral("O registro da etiqueta deve ser um objeto JSON.")
                        : QStringLiteral("Registro da etiqueta inválido: %1 (posição %2).")
                              .arg(erro.errorString())
                              .arg(erro.offset));
    if (const std::optional<QString> repetido = nomeRepetido(json))
        throw Error(
            QStringLiteral("Campo %1 informado mais de uma vez no registro da etiqueta.").arg(*repetido));
    TEtiqueta etq;
    const QJsonObject objeto = documento.object();
    const QString lista = QStringLiteral("listaLoteAbate");
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        if (it.key() == lista)
            continue;
        const auto leitor = leitores().constFind(it.key());
        if (leitor == leitores().constEnd())
            throw Error(QStringLiteral("Campo desconhecido no registro da etiqueta: %1.").arg(it.key()));
        (*leitor)(etq, it.value());
    }
    // Last, so that no later error leaves the list without an owner.
    if (objeto.contains(lista))
        lotesDeAbate(etq, objeto.value(lista));
    return etq;
}
