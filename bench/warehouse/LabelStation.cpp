#include "LabelStation.h"

#include "host/LabelListener.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

using platform::db::TempQuery;

namespace {

constexpr double kEmpresaMaterial = 1;
constexpr double kLayoutMaterial = 901;
constexpr double kEmpresaProducao = 2;

// Runs a call on the main thread, which owns the printers and the label queue, and waits for it.
void onMainThread(const std::function<void()>& call) {
    QMetaObject::invokeMethod(qApp, call, Qt::BlockingQueuedConnection);
}

QString joined(const QList<int>& values) {
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts.join(u',');
}

bool whole(const QByteArray& label) {
    const QByteArray trimmed = label.trimmed();
    return trimmed.startsWith("^XA") && trimmed.endsWith("^XZ") && trimmed.count("^XA") == 1;
}

// The demo line's record, as its station keeps it, with no traceability
// check: a run of the load prints as many boxes as it likes.
QJsonObject productionRecord(const QString& terminal) {
    return QJsonObject{{"validaTesteira", true},
                       {"validaPcPrdRastreabilidade", false},
                       {"geraLoteEntrada", true},
                       {"imprimeTesteira", true},
                       {"atualizaPrateleira", true},
                       {"tipoPrateleira", "P"},
                       {"idLayoutImpressao", 903},
                       {"codigoEmpresa", kEmpresaProducao},
                       {"idLinhaProducao", 1},
                       {"origemProcessoLinha", "D"},
                       {"operacaoProcessoTela", "PR"},
                       {"idTabelaPcp", 500},
                       {"idItemTabelaPcp", 5001},
                       {"numeroLote", 2026},
                       {"idParametroLote", 1},
                       {"codigoProduto", "PIC01"},
                       {"sequencialProduto", 100},
                       {"unidadeMedidaProduto", "KG"},
                       {"qtdEtiquetas", 1},
                       {"qtdPC", 3},
                       {"pesoLiquido", 9.875},
                       {"tara", 0.4},
                       {"idIdioma", 1},
                       {"dataProducao", QDate::currentDate().startOfDay().toString(Qt::ISODate)},
                       {"dataImpressa", QDate::currentDate().startOfDay().toString(Qt::ISODate)},
                       {"dataValidade", "2099-12-31T23:59:00"},
                       {"nomeTerminal", terminal}};
}

} // namespace

LabelStation::LabelStation(int index, LoadSettings& settings, LoadRecorder& recorder, LabelListener* printer)
    : LoadActor(QStringLiteral("estacao-%1").arg(index), kEmpresaProducao, settings, recorder), index_(index),
      printer_(printer), address_(printer->address()) {}

QString LabelStation::terminal() const {
    return QStringLiteral("CARGA-ESTACAO-%1").arg(index_);
}

// The station's production record, kept in a file as a station keeps it.
bool LabelStation::prepare() {
    record_ = QDir(settings_.folder).filePath(QStringLiteral("registro-%1.json").arg(terminal()));
    QFile file(record_);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(QJsonDocument(productionRecord(terminal())).toJson()) >= 0)
        return true;
    problem(QStringLiteral("registro"), file.errorString());
    return false;
}

void LabelStation::round() {
    step(QStringLiteral("etiquetas de material"), [this] { printMaterialLabels(); });
    think();
    if (settings_.stop)
        return;
    step(QStringLiteral("etiqueta de produção"), [this] { printProductionLabel(); });
    think();
}

// Sorts what the printer received since the last call: production labels
// carry their box, material labels their piece count.
void LabelStation::collect() {
    QList<QByteArray> labels;
    onMainThread([&] { labels = printer_->labels().mid(taken_); });
    taken_ += int(labels.size());
    static const QRegularExpression box(QStringLiteral("Caixa (\\d+) -"));
    static const QRegularExpression count(QStringLiteral("\\(Q\\)(\\d{4})"));
    for (const QByteArray& label : labels) {
        const QString text = QString::fromUtf8(label);
        if (!whole(label))
            problem(QStringLiteral("etiqueta partida"), text.left(60));
        if (const auto match = box.match(text); match.hasMatch())
            boxesReceived_ << match.captured(1);
        else
            piecesReceived_ << count.match(text).captured(1).toInt();
    }
}

void LabelStation::waitUntil(const std::function<bool()>& done, double timeoutS) {
    const double until = recorder_.elapsedS() + timeoutS;
    for (collect(); !done() && recorder_.elapsedS() < until; collect())
        QThread::msleep(10);
}

// One job per label, as the label screen queues them, each with its own piece
// count: the printer must receive them in that order.
void LabelStation::printMaterialLabels() {
    QList<int> expected;
    for (int i = 0; i < settings_.materialLabels; ++i) {
        pieces_ = pieces_ % 9999 + 1;
        expected << pieces_;
        TEtiqueta etq;
        etq.portaImpressora = address_;
        etq.idLayoutImpressao = kLayoutMaterial;
        etq.idIdioma = 1;
        etq.codigoEmpresa = kEmpresaMaterial;
        etq.qtdEtiquetas = 1;
        etq.qtdPC = pieces_;
        etq.codigoProduto = QStringLiteral("5001");
        etq.imprimeTesteira = true;
        bool queued = false;
        onMainThread([&] { queued = TGeraEtiquetaTesteira::CriarEtq(etq, false) != nullptr; });
        if (!queued)
            throw platform::Error(QStringLiteral("etiqueta não enfileirada"));
    }
    waitUntil([&] { return piecesReceived_.size() >= expected.size(); }, 60);
    const QList<int> received = piecesReceived_.mid(0, expected.size());
    piecesReceived_.remove(0, received.size());
    if (received != expected)
        problem(QStringLiteral("etiquetas de material fora de ordem ou perdidas"),
                QStringLiteral("peças esperadas %1, recebidas %2").arg(joined(expected), joined(received)));
}

// A station's run of the tool prints one box and records its lot; the run's
// messages go to its output. Its label is checked against the lots at the end.
void LabelStation::printProductionLabel() {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // Without a runtime folder Qt's warning would be the first line of the output, not the tool's message.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), settings_.folder);
    tool.setProcessEnvironment(environment);
    tool.start(settings_.labelTool, {QStringLiteral("--run"), record_, QStringLiteral("--port"), address_,
                                     QStringLiteral("--company"), QString::number(kEmpresaProducao),
                                     QStringLiteral("--db"), settings_.conninfo});
    if (!tool.waitForFinished(120000)) {
        tool.kill();
        tool.waitForFinished();
        throw platform::Error(QStringLiteral("conferencia-label não terminou"));
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw platform::Error(QStringLiteral("etiqueta recusada: ") +
                              QString::fromUtf8(tool.readAll()).trimmed().section(u'\n', 0, 0));
    const qsizetype before = boxesReceived_.size();
    waitUntil([&] { return boxesReceived_.size() > before; }, 30);
}

// The boxes of the lots recorded for this station, oldest first (cancelled ones left out).
QStringList LabelStation::lotsOfTerminal() {
    TempQuery q;
    q->setSql({QStringLiteral("SELECT NUMERO_CAIXA FROM ZEMTA_PCP.LOTE_ENTRADA"),
               QStringLiteral(" WHERE NOME_TERMINAL = :NOME_TERMINAL AND NVL(CANCELADO, 0) = 0"),
               QStringLiteral(" ORDER BY ID_LOTE_ENTRADA")});
    q->paramByName(QStringLiteral("NOME_TERMINAL")).setAsString(terminal());
    q->open();
    QStringList boxes;
    for (q->first(); !q->eof(); q->next())
        boxes << q->fieldAt(0).asString();
    return boxes;
}

// At the end: every lot of the station has its label and every label its
// lot, once each, in the order the lots were recorded.
void LabelStation::finish() {
    QStringList lots;
    if (!step(QStringLiteral("conferir lotes"), [&] { lots = lotsOfTerminal(); })) {
        problem(QStringLiteral("lotes não conferidos"), QStringLiteral("a estação não leu os seus lotes"));
        return;
    }
    waitUntil([&] { return boxesReceived_.size() >= lots.size(); }, 30);
    for (const QString& lot : lots)
        if (!boxesReceived_.contains(lot))
            problem(QStringLiteral("lote sem etiqueta"), QStringLiteral("caixa %1").arg(lot));
    for (const QString& box : boxesReceived_) {
        if (!lots.contains(box))
            problem(QStringLiteral("etiqueta sem lote"), QStringLiteral("caixa %1").arg(box));
        if (boxesReceived_.count(box) > 1)
            problem(QStringLiteral("etiqueta de produção repetida"), QStringLiteral("caixa %1").arg(box));
    }
    if (QSet<QString>(lots.begin(), lots.end()) ==
            QSet<QString>(boxesReceived_.begin(), boxesReceived_.end()) &&
        lots != boxesReceived_)
        problem(QStringLiteral("etiquetas de produção fora de ordem"),
                QStringLiteral("lotes %1, etiquetas %2").arg(lots.join(u','), boxesReceived_.join(u',')));
}
