#pragma once

#include "platform/print/PortNames.h"
#include "platform/print/PrinterPort.h"

#include <QString>
#include <chrono>
#include <functional>

class ModuleSettings;

// The printer output of the label job: a label file's content or a label text
// written to the port the user picked, a label file spooled as a job, a text
// sent as a raw document to a printer chosen by a fragment of its name.
//
// Port texts (as the caller trimmed them):
//   "GENERIC" in any case  raw job to the first printer whose name contains the
//                          port text (file) or "Generic" (text), in any case,
//                          else to the current printer;
//   "TSPRN"                the printer text device;
//   "PRN"                  file: the printer text device; text: the DOS name;
//   "LPT1".."LPT4", "COM1".."COM4", "PRN" (any case): the module settings' [Ports];
//   "host:port"            a raw TCP connection to a network printer;
//   anything else          a device or file path, created or truncated.
// A port receives the content and a carriage return and line feed: a file's
// content in the ANSI code page (as read), a text in UTF-8.
//
// Each send (a call of the three below) fails at the step that is under way
// when its time runs out: a port or scheduler that does not answer shows
// that step's message.
//
// Runs on the job's thread; its messages go through the message hook, which
// the job passes on to the main thread.
class TSaidaImpressora {
public:
    // Shows a job message: the text, its font size and whether the error sound plays.
    using MostrarMensagem = std::function<void(const QString& texto, int tamanhoFonte, bool disparaSomErro)>;

    // DOS port names and the time a send may take as the module's settings file says.
    explicit TSaidaImpressora(MostrarMensagem mostrarMensagem);
    TSaidaImpressora(MostrarMensagem mostrarMensagem, platform::print::PortNames portas,
                     std::chrono::milliseconds tempoEnvio = std::chrono::seconds(30));

    // Writes the label file's lines, joined, to the port. True when something
    // went wrong (also for a missing file, without a message); an empty file
    // sends nothing. Each failure shows its message (font 20, sound).
    bool EnviarArquivoPorta(const QString& arquivo, const QString& portaImpressora);

    // Spools the label file as a raw job on the printer (blank: the current
    // printer). 0 when the job was scheduled, else CUPS's status code; each
    // failure shows its message (font 9, sound).
    int EnviarArquivoSpool(const QString& arquivo, const QString& impressora);

    // Writes a label text to the port; nothing for a blank text. Any failure
    // raises platform::Error "Problemas ao abrir conexão com a porta <port> da impressora !".
    void EnviarTextoPorta(const QString& texto, const QString& portaImpressora);

    // The time a whole label's send may take.
    std::chrono::milliseconds TempoEnvio() const { return tempoEnvio_; }

    // Makes the first printer whose name contains the fragment (in any case)
    // the application's current printer, for good, and prints the text there
    // as a raw document "Spooler Document Name" in UTF-8. Shows nothing;
    // returns the failed steps for the callers to report.
    static QList<platform::print::PrinterPort::Failure> ImprimirRaw(const QString& fragmento,
                                                                    const QString& texto);

private:
    TSaidaImpressora(MostrarMensagem mostrarMensagem, const ModuleSettings& configuracao);
    void mostrarFalhas(const QList<platform::print::PrinterPort::Failure>& falhas, const QString& porta);
    int falhaSpool(const QString& mensagem, int codigo, const QString& detalhe);

    MostrarMensagem mostrarMensagem_;
    platform::print::PortNames portas_;
    std::chrono::milliseconds tempoEnvio_;
    bool disparaSomErro_ = false;
};
