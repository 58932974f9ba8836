#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct _xmlDoc;

namespace invoice {

// An XML document from outside (a supplier's invoice) read so that it cannot
// reach the network or the disk, expand entities, or exhaust memory: a
// document type declaration is refused as soon as it starts, and size, depth
// and attributes per element are bounded. Each refusal raises platform::Error with a Portuguese
// message.
class DocumentoXml {
public:
    static constexpr qsizetype TamanhoMaximo = 10 * 1024 * 1024;
    static constexpr int ProfundidadeMaxima = 64;
    static constexpr int AtributosMaximos = 64; // namespace declarations included

    explicit DocumentoXml(const QByteArray& conteudo);
    ~DocumentoXml();
    DocumentoXml(const DocumentoXml&) = delete;
    DocumentoXml& operator=(const DocumentoXml&) = delete;

    _xmlDoc* documento() const { return documento_.get(); }

private:
    struct Liberar {
        void operator()(_xmlDoc* documento) const;
    };
    std::unique_ptr<_xmlDoc, Liberar> documento_;
};

} // namespace invoice
