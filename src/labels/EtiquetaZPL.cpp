#include "labels/EtiquetaZPL.h"

#include "labels/ParametrosLayout.h"
#include "labels/TSaidaImpressora.h"
#include "module/SharedRoutines.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/print/SendDeadline.h"

#include <QLocale>
#include <algorithm>
#include <optional>

using platform::Error;
using platform::db::Query;
using platform::db::TempQuery;

namespace {

const QString dataBase = QStringLiteral("Data_Base");

} // namespace

QString NumeroLayout(double idLayout) {
    return QString::number(idLayout, 'g', QLocale::FloatingPointShortest);
}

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

namespace {

// A value from the database is text, never commands: the printer's two
// command prefixes and a field's escape character go in hexadecimal.
bool ehPrefixo(QChar c) {
    return c == u'^' || c == u'~';
}

QString comEscape(const QString& valor, QChar escape) {
    QString saida;
    saida.reserve(valor.size());
    for (const QChar c : valor) {
        if (ehPrefixo(c) || c == escape)
            saida += escape + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            saida += c;
    }
    return saida;
}

QString semPrefixos(QString valor) {
    return valor.remove(u'^').remove(u'~');
}

// The command at a prefix position, upper-cased ("FD", "FH").
QString comandoEm(const QString& etiqueta, qsizetype prefixo) {
    return etiqueta.mid(prefixo + 1, 2).toUpper();
}

qsizetype prefixoAnterior(const QString& etiqueta, qsizetype posicao) {
    for (qsizetype i = posicao - 1; i >= 0; --i)
        if (ehPrefixo(etiqueta.at(i)))
            return i;
    return -1;
}

// The escape character of the field whose data starts at dados (its ^FH,
// which comes before the data); none when the field has no ^FH.
std::optional<QChar> escapeDoCampo(const QString& etiqueta, qsizetype dados) {
    for (qsizetype i = prefixoAnterior(etiqueta, dados); i >= 0; i = prefixoAnterior(etiqueta, i)) {
        const QString comando = comandoEm(etiqueta, i);
        if (comando == QLatin1String("FH")) {
            const qsizetype letra = i + 3;
            return letra < etiqueta.size() && !ehPrefixo(etiqueta.at(letra)) ? etiqueta.at(letra) : u'_';
        }
        if (comando == QLatin1String("FS") || comando == QLatin1String("XA"))
            break;
    }
    return std::nullopt;
}

// An escape character that the field's data does not hold yet; the default first.
std::optional<QChar> escapeLivre(const QString& dadosDoCampo) {
    for (const QChar c : QStringLiteral("_#$%&*@!|`{}=+?;:"))
        if (!dadosDoCampo.contains(c))
            return c;
    return std::nullopt;
}

// Puts a value where a placeholder stood and returns where it ends. Inside
// field data (^FD, ^FV) it is escaped with the field's ^FH; a field without
// one gets it, with a free escape character, only for a value holding a
// prefix, so that ordinary values go in as they are. Elsewhere a prefix can
// only be a command: it is left out.
qsizetype inserirValor(QString& etiqueta, qsizetype posicao, const QString& valor) {
    const qsizetype prefixo = prefixoAnterior(etiqueta, posicao);
    const QString comando = prefixo < 0 ? QString() : comandoEm(etiqueta, prefixo);
    const bool emDados = prefixo >= 0 && etiqueta.at(prefixo) == u'^' &&
                         (comando == QLatin1String("FD") || comando == QLatin1String("FV"));
    QString texto = emDados ? valor : semPrefixos(valor);
    if (emDados) {
        std::optional<QChar> escape = escapeDoCampo(etiqueta, prefixo);
        if (!escape && std::any_of(valor.cbegin(), valor.cend(), ehPrefixo)) {
            qsizetype fim = posicao;
            while (fim < etiqueta.size() && !ehPrefixo(etiqueta.at(fim)))
                ++fim;
            escape = escapeLivre(etiqueta.mid(prefixo + 3, fim - prefixo - 3) + valor);
            if (escape) {
                const QString fh = QStringLiteral("^FH") + *escape;
                etiqueta.insert(prefixo, fh);
                posicao += fh.size();
            }
        }
        texto = escape ? comEscape(valor, *escape) : semPrefixos(valor);
    }
    etiqueta.insert(posicao, texto);
    return posicao + texto.size();
}

// Every occurrence of the placeholder, in any case, takes the value.
void preencher(QString& etiqueta, const QString& marcador, const QString& valor) {
    for (qsizetype i = etiqueta.indexOf(marcador, 0, Qt::CaseInsensitive); i >= 0;) {
        etiqueta.remove(i, marcador.size());
        i = etiqueta.indexOf(marcador, inserirValor(etiqueta, i, valor), Qt::CaseInsensitive);
    }
}

} // namespace

QString PreencherEtiquetaZPL(QString modelo, const QList<std::pair<QString, QString>>& colunas) {
    for (const auto& [nome, texto] : colunas) {
        const QString simples = "<<" + nome + ">>";
        if (modelo.contains(simples, Qt::CaseSensitive))
            preencher(modelo, simples, texto);
        const QString unicode = "<<UNICODE " + nome + ">>";
        if (modelo.contains(unicode, Qt::CaseSensitive))
            preencher(modelo, unicode, HexParaTexto(texto.toLatin1()));
    }
    return modelo;
}

int DpiDaResolucao(const QString& resolucao) {
    return modelos.contains(resolucao) ? modelos.value(resolucao).dpi.left(3).toInt() : 0;
}

void PreencherEtiquetasZPL(const TParametrosEtiquetaList& parametros, const QString& sql,
                           const QString& resolucao, double idLayout,
                           const std::function<bool(const QString&)>& etiqueta) {
    const QString id = NumeroLayout(idLayout);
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
    // The send's time is the label's, however many rows its layout sends.
    const platform::print::SendDeadline prazo(saida.TempoEnvio());
    PreencherEtiquetasZPL(parametros, sql, resolucao, idLayout, [&](const QString& etiqueta) {
        saida.EnviarTextoPorta(etiqueta, porta);
        RegistraUsoLayout(dataBase, idLayout);
        return true;
    });
    return true;
}
