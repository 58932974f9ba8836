/*
 * Sends label output to printer ports that are device or file paths, through one helper that
 * truncates the target, appends a CRLF and checks the byte count and the close. The file route
 * reports trouble through the caller's message hook and returns true; the text route throws
 * platform::Error instead.
 */
#include "labels/SaidaImpressora.h"

#include "platform/Error.h"

#include <QFile>

namespace {

const QString falhaAbertura = QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !");

// Port output for a port that is a device or file path: the text and one line break.
bool gravarPorta(const QString& porta, const QByteArray& dados) {
    QFile saida(porta);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Success needs every byte, the two of the line break included.
    const bool gravou = saida.write(dados + "\r\n") == dados.size() + 2;
    saida.close();
    // Errors raised while close flushes the output also count as failure.
    return gravou && saida.error() == QFileDevice::NoError;
}

} // namespace

bool SaidaImpressora::arquivoPorta(const QString& arquivo, const QString& porta, const Mensagem& mostrar) {
    QFile entrada(arquivo);
    // A missing file returns true without a message.
    if (!entrada.exists())
        return true;
    if (!entrada.open(QIODevice::ReadOnly)) {
        mostrar(QStringLiteral("Problemas ao ler o arquivo de impressão \"%1\"!").arg(arquivo), 20, true);
        return true;
    }
    QByteArray conteudo = entrada.readAll();
    // Line breaks are dropped so the file goes out as one line; content of only breaks sends
    // nothing and returns false.
    conteudo.replace("\r", "").replace("\n", "");
    if (conteudo.isEmpty())
        return false;
    if (gravarPorta(porta, conteudo))
        return false;
    mostrar(falhaAbertura.arg(porta), 20, true);
    return true;
}

int SaidaImpressora::arquivoSpool(const QString& arquivo, const QString& impressora,
                                  const Mensagem& mostrar) {
    // Whatever the arguments, the no-default-printer message is shown and 1 is returned.
    Q_UNUSED(arquivo);
    Q_UNUSED(impressora);
    mostrar(
        QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou "
                       "use impressão diretamente para porta da Impressora selecionando por exemplo a porta "
                       "\"LPT1\"!"),
        9, true);
    return 1;
}

void SaidaImpressora::textoPorta(const QString& texto, const QString& porta) {
    // Blank or whitespace-only text writes nothing.
    if (texto.trimmed().isEmpty())
        return;
    if (!gravarPorta(porta, texto.toUtf8()))
        throw platform::Error(falhaAbertura.arg(porta));
}
