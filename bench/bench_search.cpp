// The search dialog over the orders of the volume database (about 200,000
// rows with their supplier), in rounds taken in turns (each starting with
// the other work): Enter in the word until the event loop has painted the
// dialog's grid with the result, against the floor: libpq running the same
// rewritten statement on the same open connection, every value read once.
#include "LibpqFloor.h"
#include "PaintedTime.h"
#include "Rounds.h"
#include "VolumeDatabase.h"
#include "forms/TF_PesquisaGlobal5.h"
#include "forms/WordSearchPanel.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlStatement.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace platform::db;

namespace {

const QString orders = QStringLiteral("SELECT OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, "
                                      "OC.CODIGO_EMPRESA, F.RAZAO_SOCIAL, OC.PREVISAO_ENTREGA "
                                      "FROM ZEMTA_MAT.ORDEM_COMPRA OC, ZEMTA_MAT.FORNECEDOR F WHERE "
                                      "F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR");
const int runs = 20;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Database database(QStringLiteral("Data_Base"));
    bindToVolumeDatabase(database);

    forms::TF_PesquisaGlobal5 dialog;
    std::vector<double> searchMs, floorMs;
    int found = 0, floorRows = 0;
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::setActiveWindow(&dialog);
        dialog.panel->RadioMaiuscula->click();
        dialog.panel->ComboBox1->setCurrentIndex(
            dialog.panel->ComboBox1->findText(QStringLiteral("RAZAO_SOCIAL")));
        dialog.panel->ComboBox2->setCurrentIndex(
            dialog.panel->ComboBox2->findText(QStringLiteral("Contendo")));
        dialog.Word_Search->setFocus();
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("filial 2"));
        QWidget* viewport = dialog.DBGrid1->viewport();
        settle(viewport);
        const auto enter = [&] { QTest::keyClick(dialog.Word_Search, Qt::Key_Return); };
        // The first search warms the caches and gives the statement that the dialog runs.
        msUntilPainted(viewport, enter);
        dialog.Word_Search->setFocus();
        const BoundStatement rewritten =
            SqlStatement::parse(dialog.Query->sqlText())->postgres().bind({}).front();
        for (int i = 0; i < runs; ++i)
            runInTurns(i, {[&] {
                               searchMs.push_back(msUntilPainted(viewport, enter));
                               dialog.Word_Search->setFocus();
                           },
                           [&] {
                               const FloorRead direct = libpqFloor(rewritten);
                               floorRows = direct.rows;
                               floorMs.push_back(direct.ms);
                           }});
        found = dialog.Query->recordCount();
        dialog.reject();
    });
    dialog.Open(orders, 2, 4, 3, forms::pgWordSearch);
    if (found != floorRows)
        qFatal("the dialog and libpq read different rows");

    std::printf(
        "search dialog over about 200,000 orders, %d rows found, medians of %d rounds (the ratio is the "
        "median of the rounds' own):\n"
        "  floor: libpq PQexecParams of the same rewritten statement on the open connection, every "
        "value read: %.1f ms\n"
        "  dialog: Enter in the word (the previous result closed, the new one read) to grid painted: "
        "%.1f ms (ratio %.2f)\n",
        found, runs, median(floorMs), median(searchMs), medianRatio(searchMs, floorMs));
    return 0;
}
