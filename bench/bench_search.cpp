// The search dialog over the orders of the volume database (about 200,000
// rows with their supplier): the time from Enter in the word to the grid
// painted with the result, against psql running the same rewritten
// statement (its own \timing, output discarded) in the same run.
#include "VolumeDatabase.h"
#include "forms/TF_PesquisaGlobal5.h"
#include "forms/WordSearchPanel.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlStatement.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace platform::db;

namespace {

const QString orders = QStringLiteral("SELECT OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, "
                                      "OC.CODIGO_EMPRESA, F.RAZAO_SOCIAL, OC.PREVISAO_ENTREGA "
                                      "FROM ZEMTA_MAT.ORDEM_COMPRA OC, ZEMTA_MAT.FORNECEDOR F WHERE "
                                      "F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR");
const int runs = 9;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// psql's own time for the statement, the rows received and thrown away.
double psqlMs(const QString& conninfo, const QString& statement) {
    QProcess psql;
    psql.start(QStringLiteral("psql"), {conninfo, "-X", "-q", "-o", "/dev/null", "-c", "SET ROLE zemta_user",
                                        "-c", "\\timing on", "-c", statement});
    psql.waitForFinished(-1);
    const QString out = QString::fromUtf8(psql.readAllStandardOutput());
    const QRegularExpressionMatch time = QRegularExpression(QStringLiteral("Time: ([0-9.]+) ms")).match(out);
    if (psql.exitCode() != 0 || !time.hasMatch())
        qFatal("psql: %s%s", qPrintable(out), qPrintable(QString::fromUtf8(psql.readAllStandardError())));
    return time.captured(1).toDouble();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Database database(QStringLiteral("Data_Base"));
    bindToVolumeDatabase(database);

    forms::TF_PesquisaGlobal5 dialog;
    std::vector<double> searchMs, baselineMs;
    int found = 0;
    QString rewritten;
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::setActiveWindow(&dialog);
        dialog.panel->RadioMaiuscula->click();
        dialog.panel->ComboBox1->setCurrentIndex(
            dialog.panel->ComboBox1->findText(QStringLiteral("RAZAO_SOCIAL")));
        dialog.panel->ComboBox2->setCurrentIndex(
            dialog.panel->ComboBox2->findText(QStringLiteral("Contendo")));
        dialog.Word_Search->setFocus();
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("filial 2"));
        // Taken in turns, so that a busy moment of the machine falls on both.
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            dialog.DBGrid1->viewport()->repaint();
            searchMs.push_back(t.nsecsElapsed() / 1e6);
            dialog.Word_Search->setFocus();
            if (rewritten.isEmpty())
                rewritten = QString::fromUtf8(
                    SqlStatement::parse(dialog.Query->sqlText())->postgres().bind({}).front().text);
            baselineMs.push_back(psqlMs(qEnvironmentVariable("CONFERENCIA_VOLUME_DB"), rewritten));
        }
        found = dialog.Query->recordCount();
        dialog.reject();
    });
    dialog.Open(orders, 2, 4, 3, forms::pgWordSearch);

    const double dialogMedian = median(searchMs);
    const double psqlMedian = median(baselineMs);
    std::printf(
        "Search dialog over about 200,000 orders, %d rows found (median of %d):\n"
        "  Enter to grid shown %.1f ms; psql, same rewritten statement %.1f ms; ratio %.2f (target <= 1.3)\n",
        found, runs, dialogMedian, psqlMedian, dialogMedian / psqlMedian);
    return 0;
}
