/*
 * Builds the ordered list of invoice sources from the settings, then for a receipt looks the typed
 * key up in each source in turn; the first XML found is read, checked against the receipt and then
 * its signature. Settings problems found while constructing are collected in problema_ and raised
 * only when conferir runs, and ativa stays true while they exist, so a wrong configuration is
 * reported instead of silently switching the feature off. Sources that are unavailable or lack the
 * invoice are remembered and reported together only when no source yields the XML.
 */
#include "invoice/ConferenciaNotaFiscal.h"

#include "invoice/AssinaturaNotaFiscal.h"
#include "invoice/LeitorNotaFiscal.h"
#include "invoice/OrigemIndisponivel.h"
#include "invoice/PastaNotasFiscais.h"
#include "invoice/ServidorNotasFiscais.h"
#include "invoice/TabelaNotasFiscais.h"
#include "platform/Error.h"

#include <QRegularExpression>
#include <algorithm>

namespace invoice {

// Refused as soon as any finding is Recusado; NaoConferido findings never refuse the invoice on
// their own.
bool NotaConferida::recusada() const {
    return std::any_of(constatacoes.begin(), constatacoes.end(),
                       [](const Constatacao& c) { return c.resultado == Constatacao::Resultado::Recusado; });
}

std::unique_ptr<OrigemNotaFiscal> ConferenciaNotaFiscal::servidor(const ModuleSettings& configuracao) {
    const QUrl endereco(configuracao.nfeServidor, QUrl::StrictMode);
    // StrictMode makes a malformed address fail isValid instead of being repaired; a relative or
    // non-http URL also fails, adding no source.
    if (endereco.isValid() && (endereco.scheme() == u"http" || endereco.scheme() == u"https"))
        return std::make_unique<ServidorNotasFiscais>(endereco, configuracao.nfeGrupo);
    // Each problem ends in a space so several join into one sentence; conferir trims the last one.
    problema_ += QStringLiteral("Origem \"servidor\" de [NFe] Origens sem um endereço http(s) em [NFe] "
                                "Servidor. ");
    return nullptr;
}

ConferenciaNotaFiscal::ConferenciaNotaFiscal(const ModuleSettings& configuracao)
    : certificadosConfiaveis_(configuracao.nfeCertificadosConfiaveis) {
    for (const QString& nome : configuracao.nfeOrigens) {
        // "pasta" with an empty [NFe] Pasta falls through to the unknown-source message below.
        if (nome.compare(QLatin1String("pasta"), Qt::CaseInsensitive) == 0 &&
            !configuracao.nfePasta.isEmpty())
            origens_.push_back(std::make_unique<PastaNotasFiscais>(configuracao.nfePasta));
        else if (nome.compare(QLatin1String("tabela"), Qt::CaseInsensitive) == 0)
            origens_.push_back(std::make_unique<TabelaNotasFiscais>());
        else if (nome.compare(QLatin1String("servidor"), Qt::CaseInsensitive) == 0) {
            if (auto origem = servidor(configuracao))
                origens_.push_back(std::move(origem));
        } else
            problema_ +=
                QStringLiteral("Origem \"%1\" de [NFe] Origens desconhecida ou sem [NFe] Pasta. ").arg(nome);
    }
}

ConferenciaNotaFiscal::~ConferenciaNotaFiscal() = default;

NotaConferida ConferenciaNotaFiscal::conferir(const Recebimento& recebimento) {
    // Raised on every check, not once, so every receipt shows the configuration error.
    if (!problema_.isEmpty())
        throw platform::Error(problema_.trimmed());
    // Trimmed and upper-cased first, so a key typed with lowercase letters or surrounding spaces
    // still matches.
    const QString chave = recebimento.chaveDigitada.trimmed().toUpper();
    // The key names files and rows: only its 44 letters and digits.
    static const QRegularExpression formato(QStringLiteral("^[0-9A-Z]{44}$"));
    if (!formato.match(chave).hasMatch())
        throw platform::Error(
            QStringLiteral("Chave de acesso \"%1\" inválida para buscar o XML da NF-e.").arg(chave));
    QStringList procurados;
    QStringList falhas;
    for (const auto& origem : origens_) {
        std::unique_ptr<DocumentoXml> xml;
        try {
            // Only OrigemIndisponivel is caught: the source's message is kept and the next source
            // is tried; any other exception ends the lookup.
            xml = origem->buscar(chave);
        } catch (const OrigemIndisponivel& e) {
            falhas << e.message();
            continue;
        }
        // A null document means this source does not have the key, unlike an unavailable source.
        if (!xml) {
            procurados << origem->descricao();
            continue;
        }
        // The first source holding the XML wins; later sources are never consulted, even if their
        // copy differs.
        NotaConferida conferida{LeitorNotaFiscal::ler(*xml), origem->descricao(), {}};
        conferida.constatacoes = VerificacaoNotaFiscal::verificar(conferida.nota, recebimento);
        conferida.constatacoes << AssinaturaNotaFiscal::verificar(*xml, certificadosConfiaveis_,
                                                                  conferida.nota);
        return conferida;
    }
    // What failed first: it may be why the invoice was not found.
    if (!procurados.isEmpty())
        falhas << QStringLiteral("XML da NF-e de chave %1 não encontrado (%2).")
                      .arg(chave, procurados.join(QStringLiteral("; ")));
    // Example: a server down and a folder without the file give the server's message first, then
    // the not-found line naming the folder.
    throw platform::Error(falhas.join(u'\n'));
}

} // namespace invoice
