#include "labels/ParametrosLayout.h"

#include "module/SharedRoutines.h"
#include "platform/db/Param.h"
#include "platform/db/TempQuery.h"

namespace {

using T = TParametrosEtiqueta;

TParametrosEtiqueta entrada(const QString& nome, const QVariant& valor, int tipo) {
    return {nome, valor, tipo};
}

QVariant maquina() {
    return BuscaValorCampo(QStringLiteral("ZEMTA_PCP.PARAMETRO_BALANCA"),
                           QStringLiteral("ID_PARAMETRO_BALANCA"), QStringLiteral("UPPER(ESTACAO)"),
                           QString(), NomeComputadorCliente().toUpper());
}

bool vazio(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

ParametrosLayout::ParametrosLayout(const TEtiqueta& etiqueta, Tipo tipo, int quantidadeEtiquetasInternas)
    : etiqueta_(etiqueta), tipo_(tipo), quantidadeEtiquetasInternas_(quantidadeEtiquetasInternas) {}

std::optional<TParametrosEtiqueta> ParametrosLayout::valor(const QString& nome) const {
    if (auto v = comum(nome.toUpper()))
        return v;
    if (tipo_ == Tipo::Template)
        return soTemplate(nome.toUpper());
    return std::nullopt;
}

TParametrosEtiquetaList ParametrosLayout::paraComando(const QString& sql, const QString& database) const {
    platform::db::TempQuery preparada(database);
    preparada->setSql({sql});
    QStringList nomes = preparada->params().names();
    if (etiqueta_.etiquetaInterna)
        nomes << QStringLiteral("REPRESENTANTE") << QStringLiteral("QUANTIDADE_ETIQUETAS")
              << QStringLiteral("EMPRESA") << QStringLiteral("CODIGO_BARRA");
    TParametrosEtiquetaList lista;
    for (const QString& nome : nomes)
        if (const auto entrada = valor(nome))
            lista.Add(*entrada);
    return lista;
}

std::optional<TParametrosEtiqueta> ParametrosLayout::comum(const QString& n) const {
    const TEtiqueta& e = etiqueta_;
    if (n == "ID_LOTE_ENTRADA")
        return entrada(n, e.idLoteEntrada, T::Numero);
    if (n == "NUMERO_CAIXA")
        return entrada(n, e.numeroCaixa, T::Texto);
    if (n == "ID_IDIOMA")
        return entrada(n, e.idIdioma, T::Numero);
    if (n == "MAQUINA")
        return entrada(n, maquina(), T::Texto);
    if (n == "DATA_IMPRESSA")
        return entrada(n, e.dataImpressa, T::DataHora);
    if (n == "DATA_PRODUCAO")
        return entrada(n, e.dataProducao, T::DataHora);
    if (n == "PESO" || n == "PESO_LIQUIDO")
        return entrada(n, e.pesoLiquido, T::Numero);
    if (n == "NUMERO_LOTE")
        return entrada(n, e.numeroLote, T::Numero);
    if (n == "DATA_VALIDADE")
        return entrada(n, e.dataValidade, tipo_ == Tipo::Template ? T::DataHora : T::Data);
    if (n == "QUANTIDADE")
        return entrada(n, e.qtdPC, T::Numero);
    if (n == "CODIGO_PRODUTO")
        return entrada(n, e.codigoProduto, T::Texto);
    if (n == "TARA_CAIXA")
        return entrada(n, e.taraCaixa, T::Numero);
    if (n == "TARA_EMBALAGEM")
        return entrada(n, e.taraEmbalagem, T::Numero);
    if (n == "PESO_BRUTO")
        return entrada(n, e.pesoBruto, T::Numero);
    if (n == "SEQUENCIAL_PRODUTO")
        return entrada(n, e.sequencialProduto, T::Numero);
    // Only template layouts of internal labels take EMPRESA for the product.
    if (n == "CODIGO_EMPRESA" || (n == "EMPRESA" && !(e.etiquetaInterna && tipo_ == Tipo::Template)))
        return entrada(n, empresa(), T::Numero);
    if (n == "CLIENTE")
        return entrada(n, e.codigoCliente, T::Numero);
    if (n == "CODIGO_FABRICA")
        return entrada(n, e.codigoFabricaCodBar, T::Texto);
    if (n == "PRODUTO_SIMILAR")
        return entrada(n, e.codigoProdutoSimilar, T::Texto);
    if (n == "SEQUENCIAL_PRODUTO_SIMILAR")
        return entrada(n, e.sequencialProdutoSimilar, T::Numero);
    if (n == "ID_CARCACA_PESAGEM")
        return entrada(n, e.idCarcacaPesagem, T::Numero);
    if (n == "CRACHA")
        return entrada(n, e.cracha, T::Texto);
    if (n == "DATA_ABATE")
        return entrada(n, e.dataAbate, T::DataHora);
    if (n == "EMPRESA_CONECTADA")
        return entrada(n, EmpresaAtual(), T::Numero);
    if (n == "ID_PALLET")
        return entrada(n, e.idPallet, T::Numero);
    if (n == "ID_GANCHEIRA")
        return entrada(n, e.idGancheira, T::Numero);
    if (n == "BANDA")
        return entrada(n, e.banda, T::Inteiro);
    return std::nullopt;
}

std::optional<TParametrosEtiqueta> ParametrosLayout::soTemplate(const QString& n) const {
    const TEtiqueta& e = etiqueta_;
    if (n == "DATA")
        return entrada(n, e.dataProducao, T::DataHora);
    if (n == "RASTREABILIDADE")
        return entrada(n, e.rastreabilidade, T::Texto);
    if (n == "ID_TABELA_PCP")
        return entrada(n, e.idTabelaPcp, T::Numero);
    if (n == "ID_ITEM_TABELA_PCP")
        return entrada(n, e.idItemTabelaPcp, T::Numero);
    if (!e.etiquetaInterna)
        return std::nullopt;
    if (n == "REPRESENTANTE" || n == "QUANTIDADE_ETIQUETAS")
        return entrada(n, quantidadeEtiquetasInternas_, T::Inteiro);
    if (n == "EMPRESA")
        return entrada(n, e.codigoProduto, T::Texto);
    if (n == "CODIGO_BARRA")
        return entrada(n, e.codigoBarrasEtiquetaInterna, T::Texto);
    return std::nullopt;
}

QVariant ParametrosLayout::empresa() const {
    if (etiqueta_.idLinhaProducao == 0)
        return etiqueta_.codigoEmpresa;
    const QVariant daLinha =
        BuscaValorCampo(QStringLiteral("ZEMTA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                        QStringLiteral("ID_LINHA_PRODUCAO"), QString(), etiqueta_.idLinhaProducao);
    return tipo_ == Tipo::Exportacao && vazio(daLinha) ? etiqueta_.codigoEmpresa : daLinha;
}

bool ParametrosLayout::atribuir(platform::db::Param& parametro, const TParametrosEtiqueta& entrada) {
    using Tipo = platform::db::Param::Type;
    const QVariant& v = entrada.valor;
    bool ok = true;
    switch (entrada.tipoDados) {
    case T::Texto:
        v.isNull() ? parametro.setNull(Tipo::String) : parametro.setAsString(v.toString());
        return true;
    case T::Inteiro:
        v.isNull() ? parametro.setNull(Tipo::Integer) : parametro.setAsInteger(v.toLongLong(&ok));
        return ok;
    case T::Numero:
        v.isNull() ? parametro.setNull(Tipo::Float) : parametro.setAsFloat(v.toDouble(&ok));
        return ok;
    case T::Data:
        v.isNull() || !v.toDateTime().isValid() ? parametro.setNull(Tipo::Date)
                                                : parametro.setAsDate(v.toDateTime().date());
        return v.isNull() || v.toDateTime().isValid() || v.toString().isEmpty();
    case T::DataHora:
        v.isNull() || !v.toDateTime().isValid() ? parametro.setNull(Tipo::DateTime)
                                                : parametro.setAsDateTime(v.toDateTime());
        return v.isNull() || v.toDateTime().isValid() || v.toString().isEmpty();
    default:
        return false;
    }
}
