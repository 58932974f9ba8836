#pragma once

#include <QString>
#include <functional>

// Where the label job hands its output to the printer ports: a label file's
// content to a port or to the spooler, and a label text to a port. Messages
// of the port output go through the given hook (text, font size, sound).
class SaidaImpressora {
public:
    using Mensagem = std::function<void(const QString& text, int fontSize, bool sound)>;

    // True when something went wrong (the messages were shown).
    static bool arquivoPorta(const QString& arquivo, const QString& porta, const Mensagem& mostrar);
    // 0 when the job was queued, else the error code (the messages were shown).
    static int arquivoSpool(const QString& arquivo, const QString& impressora, const Mensagem& mostrar);
    // Raises the port's error text on failure.
    static void textoPorta(const QString& texto, const QString& porta);
};
