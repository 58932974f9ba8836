#include "labels/EtiquetaZPL.h"

#include "labels/ParametrosLayout.h"
#include "labels/TSaidaImpressora.h"
#include "module/SharedRoutines.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"

using platform::Error;
using platform::db::Query;
using platform::db::TempQuery;

namespace {

const QString dataBase = QStringLiteral("Data_Base");

QString numeroLayout(double idLayout) {
    return QString::number(idLayout, 'g', 17);
}

} // namespace

QString ResolucaoDaEstacao() {
    TempQuery q(dataBase);
    q->setSql({QStringLiteral(" select B.RESOLUCAO_IMPRESSORA_ZEBRA "),
               QStringLiteral("   from zemta_pcp.parametro_balanca b "),
               QStringLiteral("  where b.codigo_empresa = :codigo_empresa "),
               QStringLiteral("    and b.estacao = :estacao ")});
    q->paramByName(QStringLiteral("codigo_empresa")).setAsInteger(EmpresaAtual().toInt());
    q->paramByName(QStringLiteral("estacao")).setAsString(NomeComputadorCliente());
    q->open();
    return q->isEmpty() ? QStringLiteral("1")
                        : q->field(QStringLiteral("RESOLUCAO_IMPRESSORA_ZEBRA")).asString();
}

namespace {

struct Modelo {
    QString coluna;
    QString dpi;
};

const QMap<QString, Modelo> modelos = {{"1", {"LAYOUT_ETIQUETA", "203 dpi"}},
                                       {"2", {"LAYOUT_ETIQUETA_300DPI", "300 dpi"}},
                                       {"3", {"LAYOUT_ETIQUETA_600DPI", "600 dpi"}}};

QString modeloDaResolucao(Query& layout, const QString& resolucao, const QString& id) {
    if (!modelos.contains(resolucao))
        return {};
    const Modelo m = modelos.value(resolucao);
    const QString modelo = layout.field(m.coluna).asString();
    if (modelo.trimmed().isEmpty())
        throw Error(
            QStringLiteral("O campo Código ZPL %1 do Layout Etiqueta (%2) está vazio. Por favor verifique.")
                .arg(m.dpi, id));
    return modelo;
}

void atribuirParametros(Query& dados, const TParametrosEtiquetaList& parametros, const QString& id) {
    auto& lista = dados.params();
    for (int i = 0; i < lista.count(); ++i)
        if (!parametros.GetParam(lista.at(i).name()))
            throw Error(
                QStringLiteral("Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na "
                               "Rotina de Impressão")
                    .arg(lista.at(i).name(), id));
    for (int i = 0; i < lista.count(); ++i) {
        const TParametrosEtiqueta* entrada = parametros.GetParam(lista.at(i).name());
        if (!ParametrosLayout::atribuir(lista.at(i), *entrada))
            throw Error(QStringLiteral("Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3")
                            .arg(lista.at(i).name(), entrada->valor.toString())
                            .arg(entrada->tipoDados));
    }
}

QList<std::pair<QString, QString>> colunas(Query& dados) {
    QList<std::pair<QString, QString>> linha;
    for (int c = 0; c < dados.fieldCount(); ++c)
        linha.append({dados.fieldName(c), dados.fieldAt(c).asString()});
    return linha;
}

} // namespace

QString PreencherEtiquetaZPL(QString modelo, const QList<std::pair<QString, QString>>& colunas) {
    for (const auto& [nome, texto] : colunas) {
        const QString simples = "<<" + nome + ">>";
        if (modelo.contains(simples, Qt::CaseSensitive))
            modelo.replace(simples, texto, Qt::CaseInsensitive);
        const QString unicode = "<<UNICODE " + nome + ">>";
        if (modelo.contains(unicode, Qt::CaseSensitive))
            modelo.replace(unicode, HexParaTexto(texto.toLatin1()), Qt::CaseInsensitive);
    }
    return modelo;
}

int DpiDaResolucao(const QString& resolucao) {
    return modelos.contains(resolucao) ? modelos.value(resolucao).dpi.left(3).toInt() : 0;
}

void PreencherEtiquetasZPL(const TParametrosEtiquetaList& parametros, const QString& sql,
                           const QString& resolucao, double idLayout,
                           const std::function<bool(const QString&)>& etiqueta) {
    const QString id = numeroLayout(idLayout);
    TempQuery layout(dataBase);
    layout->setSql(
        {QStringLiteral(
             "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi "),
         QStringLiteral("  FROM ZEMTA_VEN.LAYOUT_EXP L "),
         QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP "),
         QStringLiteral("   AND L.NOVO_LAYOUT = 1 ")});
    layout->paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    layout->open();
    if (layout->isEmpty())
        throw Error(QStringLiteral("Layout Etiqueta (%1) não localizado. Por favor verifique.").arg(id));
    if (layout->field(QStringLiteral("SQL")).asString().trimmed().isEmpty())
        throw Error(
            QStringLiteral("O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.")
                .arg(id));
    const QString modelo = modeloDaResolucao(*layout, resolucao, id);

    TempQuery dados(dataBase);
    dados->setSql({sql.isEmpty() ? layout->field(QStringLiteral("SQL")).asString() : sql});
    atribuirParametros(*dados, parametros, id);
    dados->open();
    for (dados->first(); !dados->eof(); dados->next())
        if (!etiqueta(PreencherEtiquetaZPL(modelo, colunas(*dados))))
            return;
}

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& parametros, const QString& porta, const QString& sql,
                         QString resolucao, double idLayout) {
    if (resolucao.isEmpty())
        resolucao = ResolucaoDaEstacao();
    // Sending a text shows nothing: its failure is raised.
    TSaidaImpressora saida([](const QString&, int, bool) {});
    PreencherEtiquetasZPL(parametros, sql, resolucao, idLayout, [&](const QString& etiqueta) {
        saida.EnviarTextoPorta(etiqueta, porta);
        RegistraUsoLayout(dataBase, idLayout);
        return true;
    });
    return true;
}
