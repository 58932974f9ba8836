// Counting by scanning on the purchase check detail, on the volume database:
// a check of 300 items, 1,000 EAN-13 codes scanned (typed into the scan
// field at scanner speed, untimed), each timed from Enter to the grid
// painted with the new count (offscreen); against the same counts typed
// into the quantity cells, timed from Enter to the grid painted, in turns in
// the same run. The check is made inside a transaction that is rolled back.
#include "VolumeDatabase.h"
#include "check/ItemCounting.h"
#include "check/TF_ConferenciaFisicaRedespacho.h"
#include "check/TF_ConferenciaFisicaRedespachoComprasDetalhe.h"
#include "platform/db/Database.h"
#include "platform/db/TempQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace platform::db;

namespace {

const int items = 300;
const int scans = 1000;
const int firstMaterial = 20001; // the volume database's 300 consumption materials
const int order = 99999001;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * v.size()))];
}

// The material's EAN-13: 789 + 9 digits + check digit.
QString ean13(int material) {
    const QString digits = QStringLiteral("789") + QString::number(material).rightJustified(9, u'0');
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

// An order of the 300 materials, its open check with nothing counted, and the materials' bar codes.
double makeCheck(Database& database) {
    database.executeNative(
        QStringLiteral(
            "INSERT INTO zemta_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa, "
            "codigo_fornecedor, data_emissao, previsao_entrega, aprovado, redespacho, numero_ordem, "
            "data_criacao, usuario_criacao, direta) SELECT extract(year FROM current_date), %1, 1, "
            "min(codigo_fornecedor), current_date, current_date, 'S', 0, 'OC-BENCH', current_date, 'BENCH', "
            "'N' FROM zemta_mat.fornecedor;"
            "INSERT INTO zemta_mat.item_compra (ano_ordem_compra, numero_ordem_compra, sequencial_item, "
            "codigo_material, quantidade) SELECT extract(year FROM current_date), %1, m, %2 + m - 1, 1000 "
            "FROM generate_series(1, %3) m;"
            "INSERT INTO zemta_mat.conferencia_fisica_oc (ano_ordem_compra, numero_ordem_compra, situacao, "
            "usuario_criacao, data_criacao) VALUES (extract(year FROM current_date), %1, 'A', 'BENCH', "
            "current_date);"
            "INSERT INTO zemta_mat.item_conferencia_fisica_oc (id_conferencia_fisica_oc, ano_ordem_compra, "
            "numero_ordem_compra, codigo_material, quantidade_conferida) SELECT c.id_conferencia_fisica_oc, "
            "i.ano_ordem_compra, i.numero_ordem_compra, i.codigo_material, 0 FROM "
            "zemta_mat.conferencia_fisica_oc c JOIN zemta_mat.item_compra i USING (ano_ordem_compra, "
            "numero_ordem_compra) WHERE c.numero_ordem_compra = %1;")
            .arg(order)
            .arg(firstMaterial)
            .arg(items));
    QStringList codes;
    for (int m = 0; m < items; ++m)
        codes << QStringLiteral("('0%1', %2, 1)").arg(ean13(firstMaterial + m)).arg(firstMaterial + m);
    database.executeNative(QStringLiteral("INSERT INTO zemta_mat.material_codigo_barras VALUES ") +
                           codes.join(u','));
    TempQuery q;
    q->setSql({QStringLiteral("SELECT ID_CONFERENCIA_FISICA_OC FROM ZEMTA_MAT.CONFERENCIA_FISICA_OC"),
               QStringLiteral(" WHERE NUMERO_ORDEM_COMPRA = :NUMERO")});
    q->paramByName(QStringLiteral("NUMERO")).setAsFloat(order);
    q->open();
    return q->field(QStringLiteral("ID_CONFERENCIA_FISICA_OC")).asFloat();
}

double shownCount(QTableView* view, int row) {
    return view->model()->index(row, 3).data(Qt::EditRole).toDouble();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Database database(QStringLiteral("Data_Base"));
    bindToVolumeDatabase(database);
    database.startTransaction();

    TF_ConferenciaFisicaRedespacho list;
    auto* detail =
        TF_ConferenciaFisicaRedespachoComprasDetalhe::create<TF_ConferenciaFisicaRedespachoComprasDetalhe>(
            &list);
    detail->ano_ordem_compra = QDate::currentDate().year();
    detail->numero_ordem_compra = order;
    detail->id_conferencia_fisica_oc = makeCheck(database);
    detail->show();
    QApplication::setActiveWindow(detail);
    QApplication::processEvents();
    auto* field = detail->findChild<QLineEdit*>(QStringLiteral("Edit_Leitura"));
    QTableView* view = detail->itens->view();
    if (view->model()->rowCount() != items)
        qFatal("the check shows %d items", view->model()->rowCount());
    const auto rowOf = [view](int material) {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 0).data().toInt() == material)
                return r;
        qFatal("material %d not shown", material);
    };

    // Taken in turns, so that a busy moment of the machine falls on both.
    std::vector<double> scanMs, typedMs;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (int i = 0; i < scans; ++i) {
        const int material = firstMaterial + (i * 7) % items;
        const int row = rowOf(material);
        const double before = shownCount(view, row);

        field->setFocus();
        QTest::keyClicks(field, ean13(material));
        QElapsedTimer t;
        t.start();
        QTest::keyClick(field, Qt::Key_Return);
        view->viewport()->repaint();
        scanMs.push_back(t.nsecsElapsed() / 1e6);
        if (shownCount(view, row) != before + 1)
            qFatal("scan %d did not count", i);

        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 3));
        for (QChar c : locale.toString(before + 2)) // the first key opens the cell's editor
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        t.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        view->viewport()->repaint();
        typedMs.push_back(t.nsecsElapsed() / 1e6);
        if (shownCount(view, row) != before + 2)
            qFatal("typing %d did not count", i);
        QApplication::processEvents(); // the grid moves on to the next row, as after any typed count
    }
    delete detail;
    database.rollback();

    std::printf("Counting a purchase check of %d items, %d counts each way (volume database, offscreen):\n"
                "  scanned, Enter to the grid painted with the new count: median %.2f ms, p99 %.2f ms "
                "(targets <= 5 ms, <= 20 ms)\n"
                "  typed into the cell, Enter to the grid painted:        median %.2f ms, p99 %.2f ms\n"
                "  scanned against typed: median ratio %.2f\n",
                items, scans, percentile(scanMs, 0.5), percentile(scanMs, 0.99), percentile(typedMs, 0.5),
                percentile(typedMs, 0.99), percentile(scanMs, 0.5) / percentile(typedMs, 0.5));
    return 0;
}
