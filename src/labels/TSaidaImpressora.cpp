#include "labels/TSaidaImpressora.h"

#include "module/ModuleSettings.h"
#include "platform/AnsiCodePage.h"
#include "platform/Error.h"
#include "platform/print/CupsJob.h"
#include "platform/print/CupsPort.h"
#include "platform/print/PrinterList.h"
#include "platform/print/PrinterPorts.h"
#include "platform/print/SendDeadline.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>

using platform::print::CupsJob;
using platform::print::PrinterPort;
using platform::print::PrinterPorts;
using platform::print::SendDeadline;

namespace {

Q_LOGGING_CATEGORY(lcSaida, "conferencia.labels.output")

const QByteArray kQuebraLinha = QByteArrayLiteral("\r\n");
constexpr int kFonteMensagemPorta = 20;
constexpr int kFonteMensagemSpool = 9;

bool ehGenerica(const QString& porta) {
    return porta.toUpper() == QLatin1String("GENERIC");
}

QString mensagemConexao(const QString& porta) {
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
           QStringLiteral(" da impressora !");
}

QString mensagemFalha(PrinterPort::Step etapa, const QString& porta) {
    switch (etapa) {
    case PrinterPort::Step::Assign:
        return mensagemConexao(porta);
    case PrinterPort::Step::Create:
        return QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !");
    case PrinterPort::Step::Write:
        return QStringLiteral("Problemas ao enviar dados para a impressora !");
    case PrinterPort::Step::Close:
        return QStringLiteral("Problemas ao fechar a conexão com a impressora !");
    }
    return {};
}

void registrar(const QList<PrinterPort::Failure>& falhas, const QString& porta) {
    for (const PrinterPort::Failure& f : falhas)
        qCWarning(lcSaida).noquote() << "porta" << porta << ":" << mensagemFalha(f.step, porta) << f.error;
}

// A label file's bytes; errno of the failure, else 0. What was read before a
// failure is kept.
int lerArquivo(const QString& arquivo, QByteArray& conteudo) {
    QFile file(arquivo);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return errno ? errno : EIO;
    conteudo = file.readAll();
    return file.error() == QFileDevice::NoError ? 0 : (errno ? errno : EIO);
}

} // namespace

TSaidaImpressora::TSaidaImpressora(MostrarMensagem mostrarMensagem)
    : TSaidaImpressora(std::move(mostrarMensagem), ModuleSettings::load()) {}

TSaidaImpressora::TSaidaImpressora(MostrarMensagem mostrarMensagem, const ModuleSettings& configuracao)
    : TSaidaImpressora(std::move(mostrarMensagem), configuracao.ports, configuracao.labelSendTimeout) {}

TSaidaImpressora::TSaidaImpressora(MostrarMensagem mostrarMensagem, platform::print::PortNames portas,
                                   std::chrono::milliseconds tempoEnvio)
    : mostrarMensagem_(std::move(mostrarMensagem)), portas_(std::move(portas)), tempoEnvio_(tempoEnvio) {}

void TSaidaImpressora::mostrarFalhas(const QList<PrinterPort::Failure>& falhas, const QString& porta) {
    registrar(falhas, porta);
    for (const PrinterPort::Failure& f : falhas) {
        disparaSomErro_ = true;
        mostrarMensagem_(mensagemFalha(f.step, porta), kFonteMensagemPorta, true);
    }
}

bool TSaidaImpressora::EnviarArquivoPorta(const QString& arquivo, const QString& portaImpressora) {
    disparaSomErro_ = false;
    const SendDeadline prazo(tempoEnvio_);
    const QFileInfo info(arquivo);
    if (!info.exists() || info.isDir())
        return true;

    QByteArray bytes;
    if (lerArquivo(arquivo, bytes) != 0) {
        disparaSomErro_ = true;
        mostrarMensagem_(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo +
                             QStringLiteral("\"!"),
                         kFonteMensagemPorta, true);
    }
    // The lines joined without their line ends.
    bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    const QString conteudo = platform::AnsiCodePage::decode(bytes);
    if (conteudo.isEmpty())
        return disparaSomErro_;

    if (ehGenerica(portaImpressora))
        mostrarFalhas(ImprimirRaw(portaImpressora, conteudo), portaImpressora);
    else if (portaImpressora == QLatin1String("TSPRN") || portaImpressora == QLatin1String("PRN"))
        mostrarFalhas(PrinterPorts::textDevice()->send(conteudo.toUtf8() + kQuebraLinha), portaImpressora);
    else
        mostrarFalhas(PrinterPorts::open(portaImpressora, portas_)
                          ->send(platform::AnsiCodePage::encode(conteudo) + kQuebraLinha),
                      portaImpressora);
    return disparaSomErro_;
}

int TSaidaImpressora::falhaSpool(const QString& mensagem, int codigo, const QString& detalhe) {
    qCWarning(lcSaida).noquote() << mensagem << detalhe;
    mostrarMensagem_(mensagem, kFonteMensagemSpool, true);
    return codigo;
}

int TSaidaImpressora::EnviarArquivoSpool(const QString& arquivo, const QString& impressora) {
    const SendDeadline prazo(tempoEnvio_);
    const QString nome =
        impressora.trimmed().isEmpty() ? platform::print::PrinterList::current() : impressora;
    const QString codigoTecnico = QStringLiteral("\r\rCódigo Técnico do Erro => ");
    CupsJob job;
    if (!job.findDestination(nome))
        return falhaSpool(
            QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão "
                           "Instale uma ou use impressão diretamente para porta da Impressora "
                           "selecionando por exemplo a porta \"LPT1\"!"),
            job.errorCode(), job.errorText());
    const QString documento = QFileInfo(arquivo).fileName();
    if (!job.create(documento))
        return falhaSpool(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") +
                              codigoTecnico + QString::number(job.errorCode()),
                          job.errorCode(), job.errorText());
    QByteArray bytes;
    const QString transferir =
        QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!");
    if (const int erro = lerArquivo(arquivo, bytes))
        return falhaSpool(transferir + codigoTecnico + QString::number(erro), erro, arquivo);
    if (!job.sendDocument(documento, CupsJob::Format::Raw, bytes))
        return falhaSpool(transferir + codigoTecnico + QString::number(job.errorCode()), job.errorCode(),
                          job.errorText());
    if (!job.finish())
        return falhaSpool(QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!") +
                              codigoTecnico + QString::number(job.errorCode()),
                          job.errorCode(), job.errorText());
    return 0;
}

void TSaidaImpressora::EnviarTextoPorta(const QString& texto, const QString& portaImpressora) {
    if (texto.trimmed().isEmpty())
        return;
    const SendDeadline prazo(tempoEnvio_);
    QList<PrinterPort::Failure> falhas;
    if (ehGenerica(portaImpressora))
        falhas = ImprimirRaw(QStringLiteral("Generic"), texto);
    else if (portaImpressora == QLatin1String("TSPRN"))
        falhas = PrinterPorts::textDevice()->send(texto.toUtf8() + kQuebraLinha);
    else
        falhas = PrinterPorts::open(portaImpressora, portas_)->send(texto.toUtf8() + kQuebraLinha);
    if (!falhas.isEmpty()) {
        registrar(falhas, portaImpressora);
        throw platform::Error(mensagemConexao(portaImpressora));
    }
}

QList<PrinterPort::Failure> TSaidaImpressora::ImprimirRaw(const QString& fragmento, const QString& texto) {
    const QString procurado = fragmento.toUpper();
    for (const QString& nome : platform::print::PrinterList::names())
        if (nome.toUpper().contains(procurado)) {
            platform::print::PrinterList::select(nome);
            break;
        }
    platform::print::CupsPort impressora(QString(), CupsJob::Format::Raw,
                                         QStringLiteral("Spooler Document Name"));
    return impressora.send(texto.toUtf8());
}
