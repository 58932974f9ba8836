// The label preview's cost. Drawing the demo's material label at 203 and
// 600 dpi, per label, against libzint alone drawing the same bar code into
// its own bitmap (the preview should cost little beyond the bar code); then
// the preview from the click to the picture on screen: the layout's
// statement filled on the demo database, the label drawn, the window shown.
#include "labels/EtiquetaZPL.h"
#include "labels/ParametrosLayout.h"
#include "labels/TF_VisualizarEtiqueta.h"
#include "platform/zpl/ZplRenderizador.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <zint.h>

namespace {

const QByteArray codigo = QByteArrayLiteral("(2)00005008(Q)0001");

QByteArray demoLabel(int dpi) {
    const int f = dpi == 203 ? 1 : 3; // the demo's 600 dpi template is the 203 dpi one tripled
    const int o = 20 * f;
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
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_CODE128;
    s->scale = 1.0f; // two pixels per module, as ^BY2
    s->height = float(alturaPontos) / 2;
    ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(codigo.constData()), int(codigo.size()));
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
        ms << clock.nsecsElapsed() / 1e6 / vezes;
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(2);
}

void rendering() {
    for (int dpi : {203, 600}) {
        const QByteArray zpl = demoLabel(dpi);
        const platform::zpl::ZplRenderizador renderizador(dpi);
        const int altura = dpi == 203 ? 70 : 210;
        const int vezes = dpi == 203 ? 200 : 50;
        const double preview = medianMs(vezes, [&] { renderizador.renderizar(zpl); });
        const double zint = medianMs(vezes, [&] { zintAlone(altura); });
        std::printf("Demo label at %d dpi: %.3f ms per label, libzint alone %.3f ms: ratio %.1f\n", dpi,
                    preview, zint, preview / zint);
    }
}

void buttonToPicture() {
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
    for (int r = 0; r < 11; ++r) {
        QElapsedTimer clock;
        clock.start();
        const QString resolucao = ResolucaoDaEstacao();
        const TParametrosEtiquetaList parametros =
            ParametrosLayout(etq, ParametrosLayout::Tipo::Template, 0).paraComando(sql, "Data_Base");
        QString zpl;
        PreencherEtiquetasZPL(parametros, QString(), resolucao, 901, [&zpl](const QString& e) {
            zpl = e;
            return false;
        });
        auto* janela = new TF_VisualizarEtiqueta(
            nullptr, platform::zpl::ZplRenderizador(DpiDaResolucao(resolucao)).renderizar(zpl.toUtf8()));
        janela->show();
        if (!QTest::qWaitForWindowExposed(janela))
            qFatal("the preview was not shown");
        ms << clock.nsecsElapsed() / 1e6;
        delete janela;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Preview from the click to the picture (fill, draw, show; median of 11): %.1f ms\n",
                ms.at(5));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rendering();
    buttonToPicture();
    return 0;
}
