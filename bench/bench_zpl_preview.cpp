// The label preview's cost. Drawing the demo's material label at 203 and
// 600 dpi, per label, against libzint alone drawing the same bar code into
// its own bitmap (the preview should cost little beyond the bar code); then
// the preview from the click to the picture on screen: the layout's
// statement filled on the demo database, the label drawn, the window shown.
#include "ResidentMemory.h"
#include "labels/EtiquetaZPL.h"
#include "labels/ParametrosLayout.h"
#include "labels/TF_VisualizarEtiqueta.h"
#include "platform/Error.h"
#include "platform/zpl/ZplRenderer.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <zint.h>

namespace {

// The same bar code data goes into the demo label and into the libzint-only drawing, so the two
// timings encode identical content.
const QByteArray codigo = QByteArrayLiteral("(2)00005008(Q)0001");

QByteArray demoLabel(int dpi) {
    const int f = dpi == 203 ? 1 : 3; // the demo's 600 dpi template is the 203 dpi one tripled
    const int o = 20 * f;
    // At 203 dpi this puts text at 20,20 in a 28-dot font, text at 20,60 in a 22-dot font, and a
    // Code 128 at 20,100 that is 70 dots high. At 600 dpi every one of these numbers is three
    // times larger.
    return QStringLiteral(
               "^XA^CI28^FO%1,%1^A0N,%2,%2^FDSACO VÁCUO 30X40^FS^FO%1,%3^A0N,%4,%4^FDMaterial 5008 - 1 "
               "MIL^FS^FO%1,%5^BCN,%6,Y,N,N^FD")
               .arg(o)
               .arg(28 * f)
               .arg(60 * f)
               .arg(22 * f)
               .arg(100 * f)
               .arg(70 * f)
               .toUtf8() +
           codigo + "^FS^XZ";
}

// Code 128 at the label's module width and height, with its text, as libzint draws it.
void zintAlone(int alturaPontos) {
    // The symbol is created and deleted on every call, so the allocation and release are timed
    // along with the encoding and drawing.
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_CODE128;
    s->scale = 1.0f; // two pixels per module, as ^BY2
    // The height is halved to turn label dots into libzint units at two pixels each. For example,
    // 70 dots becomes 35, which draws 70 pixels high.
    s->height = float(alturaPontos) / 2;
    ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(codigo.constData()), int(codigo.size()));
    // Rotation 0 renders the bitmap. The return codes of the encode and buffer calls are not
    // checked.
    ZBarcode_Buffer(s, 0);
    ZBarcode_Delete(s);
}

// The median milliseconds of a run of `vezes`, over five runs.
double medianMs(int vezes, const std::function<void()>& trabalho) {
    QList<double> ms;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < vezes; ++i)
            trabalho();
        // Each run's time is divided by its number of calls to give a per-call figure. For
        // example, 200 calls taking 40 ms give 0.2 ms.
        ms << clock.nsecsElapsed() / 1e6 / vezes;
    }
    std::sort(ms.begin(), ms.end());
    // With five sorted runs, index 2 is the middle one, which is the median.
    return ms.at(2);
}

void rendering() {
    for (int dpi : {203, 600}) {
        const QByteArray zpl = demoLabel(dpi);
        // The renderer is built once, outside the timed lambda, so only render() is measured.
        const platform::zpl::ZplRenderer renderizador(dpi);
        // This height matches the label's ^BC height of 70 times f: 70 dots at 203 dpi and 210
        // dots at 600 dpi.
        const int altura = dpi == 203 ? 70 : 210;
        const int vezes = dpi == 203 ? 200 : 50;
        const double preview = medianMs(vezes, [&] { renderizador.render(zpl); });
        const double zint = medianMs(vezes, [&] { zintAlone(altura); });
        std::printf("Demo label at %d dpi: %.3f ms per label, libzint alone %.3f ms: ratio %.1f\n", dpi,
                    preview, zint, preview / zint);
    }
}

void buttonToPicture() {
    // The test database stays open for the whole loop, and the ParametrosLayout statement is
    // filled against it.
    TestDatabase db;
    TEtiqueta etq;
    etq.idLayoutImpressao = 901;
    etq.codigoEmpresa = 1;
    etq.qtdEtiquetas = 1;
    etq.qtdPC = 1;
    etq.codigoProduto = QStringLiteral("5008");
    const QString sql = QStringLiteral(
        "SELECT M.CODIGO_MATERIAL, M.NOME, M.CODIGO_UNIDADE_MEDIDA UNIDADE, :QUANTIDADE QUANTIDADE,\n"
        "       '(2)' || LPAD(M.CODIGO_MATERIAL, 8, '0') || '(Q)' || LPAD(:QUANTIDADE , 4, '0') "
        "CODIGO_BARRAS\n"
        "  FROM ZEMTA_MAT.MATERIAL M\n WHERE M.CODIGO_MATERIAL = TO_NUMBER(:CODIGO_PRODUTO)");
    QList<double> ms;
    // There are eleven runs, so after sorting, at(5) is the median.
    for (int r = 0; r < 11; ++r) {
        QElapsedTimer clock;
        clock.start();
        // Reading the station's resolution happens inside the timed run, so each run covers the
        // whole path from the click.
        const QString resolucao = ResolucaoDaEstacao();
        const TParametrosEtiquetaList parametros =
            ParametrosLayout(etq, ParametrosLayout::Tipo::Template, 0).paraComando(sql, "Data_Base");
        QString zpl;
        // The callback keeps the ZPL text it receives in zpl, and that text is then drawn for the
        // preview.
        PreencherEtiquetasZPL(parametros, QString(), resolucao, 901, [&zpl](const QString& e) {
            zpl = e;
            return false;
        });
        auto* janela = new TF_VisualizarEtiqueta(
            nullptr, platform::zpl::ZplRenderer(DpiDaResolucao(resolucao)).render(zpl.toUtf8()));
        janela->show();
        // The clock stops only after the window is exposed. If it never is, the benchmark aborts
        // instead of recording a time.
        if (!QTest::qWaitForWindowExposed(janela))
            qFatal("the preview was not shown");
        ms << clock.nsecsElapsed() / 1e6;
        // The window is deleted after the time is taken, so its teardown is not counted.
        delete janela;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Preview from the click to the picture (fill, draw, show; median of 11): %.1f ms\n",
                ms.at(5));
}

QByteArray repetido(const QByteArray& parte, int vezes) {
    return parte.repeated(vezes);
}

// Peak resident memory since the last reset, in MB.
long picoMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+)"));
    // VmHWM is given in kB, so dividing by 1024 gives MB; for example, 204800 kB becomes 200 MB.
    // If the line is missing, the capture is empty and the result is 0.
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLong() / 1024;
}

void zerarPico() {
    residentKb();
    // On Linux, writing "5" to clear_refs resets the peak resident size. If the file cannot be
    // opened, the peak reported afterwards covers the whole process up to that point.
    QFile limpar(QStringLiteral("/proc/self/clear_refs"));
    if (limpar.open(QIODevice::WriteOnly))
        limpar.write("5");
}

// Inputs beyond what labels hold: each is drawn or refused, in bounded time
// and memory (peak resident memory of the whole process).
void boundedInputs() {
    // Repeating the 3-byte "ab " 40,000 times gives 120,000 bytes, which is the 120 KB block case.
    const QByteArray palavras = repetido("ab ", 40000);
    const struct {
        const char* nome;
        int dpi;
        QByteArray zpl;
    } casos[] = {
        {"a 10 MB field", 203, "^XA^FO10,10^A0N,30^FD" + QByteArray(10 << 20, 'A') + "^FS^XZ"},
        {"200,000 fields", 203, "^XA" + repetido("^FO10,10^A0N,30^FDA^FS", 200000) + "^XZ"},
        {"a field block of 200,000 words, 1-dot font", 203,
         "^XA^FO0,0^A0N,1,1^FB800,1000^FD" + repetido("ab ", 200000) + "^FS^XZ"},
        {"20,000 large-font fields (760 KB)", 203,
         "^XA" + repetido("^FO10,10^A0N,2000,2000^FDABCDEFGHIJKLMNO^FS", 20000) + "^XZ"},
        {"a field block of 120 KB", 203, "^XA^FO0,0^A0N,1,1^FB800,1000^FD" + palavras + "^FS^XZ"},
        {"in limits: fields of 3,072 bytes in blocks, 1-dot font", 600,
         "^XA" + repetido("^FO0,0^A0N,1,1^FB5000,1000^FD" + repetido("ab ", 1024) + "^FS", 85) + "^XZ"},
        {"in limits: 2,000 fields", 203, "^XA" + repetido("^FO10,10^A0N,30^FDABCDEFGHIJ^FS", 2000) + "^XZ"},
        {"in limits: large letters up to the painted limit, 600 dpi", 600,
         "^XA^PW2400" + repetido("^FO0,0^A0N,6000,6000^FDWWWW^FS", 8) + "^XZ"},
        {"in limits: filled boxes up to the painted limit, 600 dpi", 600,
         "^XA^PW2400^LL5000" + repetido("^FO0,0^GB2400,5000,2400^FS", 8) + "^XZ"},
        {"in limits: large bar codes up to the painted limit, 600 dpi", 600,
         "^XA^PW2400^LL5000^BY10" + repetido("^FO0,0^BCN,5000^FD12345678901234567890^FS", 8) + "^XZ"},
        {"in limits: the largest label at 600 dpi", 600, "^XA^PW32000^LL32000^FO10,10^A0N,60^FDA^FS^XZ"},
    };
    for (const auto& caso : casos) {
        // The peak is reset before each case so that one case's high-water mark does not carry
        // into the next case's report.
        zerarPico();
        QElapsedTimer clock;
        clock.start();
        QString resultado;
        // A platform::Error counts as a valid outcome, the input being refused, and is printed.
        // Any other exception ends the program.
        try {
            const auto etiqueta = platform::zpl::ZplRenderer(caso.dpi).render(caso.zpl);
            resultado =
                QStringLiteral("drawn %1x%2").arg(etiqueta.image.width()).arg(etiqueta.image.height());
        } catch (const platform::Error& e) {
            resultado = QStringLiteral("refused: ") + e.message();
        }
        // The peak is read after the rendered label has been destroyed, and it still includes that
        // label's memory.
        std::printf("%s (%lld bytes): %.0f ms, peak %ld MB, %s\n", caso.nome, qlonglong(caso.zpl.size()),
                    clock.nsecsElapsed() / 1e6, picoMb(), qPrintable(resultado));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rendering();
    boundedInputs();
    buttonToPicture();
    return 0;
}
