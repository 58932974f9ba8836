#include "check/ScanCounting.h"

#include "check/ItemCounting.h"
#include "check/ScanCode.h"
#include "labels/ErrorSound.h"
#include "module/SharedRoutines.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/MessageService.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <cmath>

using platform::db::Query;
using platform::db::TempQuery;

namespace {

const QString quantityField = QStringLiteral("QUANTIDADE_CONFERIDA");
const QString groupSeparator = QString(QChar(29));

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// What the scan did not say is NULL.
void setDate(platform::db::Param& param, const QDate& date) {
    if (date.isValid())
        param.setAsDate(date);
    else
        param.setNull(platform::db::Param::Type::Date);
}
void setText(platform::db::Param& param, const QString& text) {
    if (text.isEmpty())
        param.setNull(platform::db::Param::Type::String);
    else
        param.setAsString(text);
}

} // namespace

ScanCounting::ScanCounting(ItemCounting* counting, const QString& itemTable, const QString& lotItemColumn,
                           QLineEdit* field, QAbstractButton* undo, QTableWidget* lots, QObject* parent)
    : QObject(parent), counting_(counting), itemTable_(itemTable), lotItemColumn_(lotItemColumn),
      field_(field), undo_(undo), lots_(lots) {
    counting_->scans = this;
    // Enter ends a code; with nothing read it moves on, as anywhere on the screen.
    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { field_->setProperty("keepsEnter", !text.isEmpty()); });
    // Last in the tab order: the screen's own controls keep theirs.
    QWidget::setTabOrder(counting_->view(), field_);
    field_->installEventFilter(this);
    field_->setPlaceholderText(QStringLiteral("Leia o código de barras"));
    field_->setMaxLength(ScanCode::maximumLength);
    lots_->setColumnCount(4);
    lots_->setHorizontalHeaderLabels({"Lote", "Validade", "Fabricação", "Quantidade"});
    lots_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lots_->setFocusPolicy(Qt::NoFocus);
    lots_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lots_->verticalHeader()->hide();
    connect(field_, &QLineEdit::returnPressed, this,
            [this] { platform::ui::ExceptionDispatch::run([this] { scan(field_->text()); }); });
    connect(undo_, &QAbstractButton::clicked, this,
            [this] { platform::ui::ExceptionDispatch::run([this] { undoLast(); }); });
    Query* items = counting_->items();
    // A re-read check starts without scans of its own.
    connect(items, &Query::opened, this, [this] {
        scans_.clear();
        serverClock_ = QDateTime();
        packages_.clear();
        stored_.clear();
        showLots();
    });
    connect(counting_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { platform::ui::ExceptionDispatch::run([this] { showLots(); }); });
}

// A line edit drops control characters: GS1's group separator (a scanner's
// Ctrl+]) is kept, it ends a variable-length element.
bool ScanCounting::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool separator = key->text() == groupSeparator ||
                           (key->key() == Qt::Key_BracketRight && key->modifiers() == Qt::ControlModifier);
    if (separator)
        field_->insert(groupSeparator);
    return separator;
}

void ScanCounting::setEnabled(bool enabled) {
    field_->setEnabled(enabled);
    undo_->setEnabled(enabled);
}

void ScanCounting::scan(const QString& text) {
    field_->clear();
    try {
        count(text);
    } catch (const platform::DatabaseError&) {
        throw; // not the code's fault: the exception display shows it
    } catch (const platform::Error& e) {
        refuse(e.message() + QStringLiteral("\rNada foi contado."));
    }
    showLots();
}

void ScanCounting::refuse(const QString& message) {
    ErrorSound::play();
    platform::ui::MessageService::error(message);
    field_->setFocus();
}

// Re-read every ten minutes, so that a changed server clock is followed.
QDate ScanCounting::serverToday() {
    if (!serverClock_.isValid() || sinceServerClock_.hasExpired(10 * 60 * 1000)) {
        serverClock_ = DataHoraServidor();
        sinceServerClock_.start();
    }
    return serverClock_.addMSecs(sinceServerClock_.elapsed()).date();
}

// A code not found is asked again at its next scan: it may have been registered meanwhile.
ScanCounting::Package ScanCounting::packageOf(const QString& gtin) {
    if (const auto known = packages_.constFind(gtin); known != packages_.constEnd())
        return *known;
    TempQuery q;
    q->setSql({QStringLiteral("SELECT CODIGO_MATERIAL, QUANTIDADE_EMBALAGEM"),
               QStringLiteral("  FROM ZEMTA_MAT.MATERIAL_CODIGO_BARRAS"),
               QStringLiteral(" WHERE CODIGO_BARRAS = :CODIGO_BARRAS")});
    q->paramByName(QStringLiteral("CODIGO_BARRAS")).setAsString(gtin);
    q->open();
    if (q->isEmpty())
        throw platform::Error(
            QStringLiteral("Código de barras %1 não cadastrado para nenhum material.").arg(gtin));
    return packages_[gtin] = {q->field(QStringLiteral("CODIGO_MATERIAL")).asFloat(),
                              q->field(QStringLiteral("QUANTIDADE_EMBALAGEM")).asFloat()};
}

void ScanCounting::count(const QString& text) {
    const QDate today = serverToday();
    const ScanCode code = ScanCode::parse(text, today);
    double material = code.material ? double(*code.material) : 0;
    double unitsPerPackage = 1;
    if (!code.material) {
        const Package package = packageOf(code.gtin);
        material = package.material;
        unitsPerPackage = package.units;
    }
    if (code.expiry.isValid() && code.expiry < today)
        throw platform::Error(
            code.lot.isEmpty()
                ? QStringLiteral("Validade vencida em %1.").arg(dateText(code.expiry))
                : QStringLiteral("Lote %1 vencido em %2.").arg(code.lot, dateText(code.expiry)));
    const int row = rowOfMaterial(material);
    if (row < 0)
        throw platform::Error(QStringLiteral("O material %1 não faz parte desta conferência.")
                                  .arg(QLocale::c().toString(material)));
    Query* items = counting_->items();
    const bool weighed = items->value(row, items->fieldIndex(QStringLiteral("CODIGO_UNIDADE_MEDIDA")))
                             .toString()
                             .trimmed()
                             .compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0;
    const double quantity = code.quantity(unitsPerPackage, weighed);
    counting_->addToRow(row, quantity);
    scans_.push_back({row, quantity, countOf(row), code.lot, code.expiry, code.productionDate});
}

// Only a count as the scan left it: taking the scan back from a count typed
// since would change what was typed.
void ScanCounting::undoLast() {
    counting_->commitEditor();
    if (scans_.empty()) {
        refuse(QStringLiteral("Nenhuma leitura a desfazer."));
        return;
    }
    const Scan last = scans_.back();
    const double now = countOf(last.row);
    if (std::abs(now - last.after) > 1e-9) {
        refuse(QStringLiteral("A quantidade do material %1 foi alterada depois da última leitura: a leitura "
                              "não pode ser desfeita.")
                   .arg(materialOf(last.row)));
        return;
    }
    if (now - last.quantity < 0) {
        refuse(QStringLiteral("Desfazer a leitura deixaria negativa a quantidade do material %1.")
                   .arg(materialOf(last.row)));
        return;
    }
    scans_.pop_back();
    counting_->addToRow(last.row, -last.quantity);
    showLots();
    field_->setFocus();
}

double ScanCounting::countOf(int row) const {
    Query* items = counting_->items();
    return items->value(row, items->fieldIndex(quantityField)).toDouble();
}

QString ScanCounting::materialOf(int row) const {
    Query* items = counting_->items();
    return QLocale::c().toString(
        items->value(row, items->fieldIndex(QStringLiteral("CODIGO_MATERIAL"))).toDouble());
}

int ScanCounting::rowOfMaterial(double material) const {
    Query* items = counting_->items();
    const int column = items->fieldIndex(QStringLiteral("CODIGO_MATERIAL"));
    for (int row = 0; row < items->recordCount(); ++row)
        if (items->value(row, column).toDouble() == material)
            return row;
    return -1;
}

void ScanCounting::writeAddition(int row) {
    Query* items = counting_->items();
    const int column = items->fieldIndex(quantityField);
    const double added = items->value(row, column).toDouble() - items->originalValue(row, column).toDouble();
    if (std::abs(added) < 1e-9)
        return;
    const int key = items->fieldIndex(counting_->keyField());
    TempQuery q(items->databaseName());
    q->setSql({QStringLiteral("UPDATE ") + itemTable_,
               QStringLiteral("   SET QUANTIDADE_CONFERIDA = QUANTIDADE_CONFERIDA + :QUANTIDADE"),
               QStringLiteral(" WHERE ") + counting_->keyField() + QStringLiteral(" = :ID")});
    q->paramByName(QStringLiteral("QUANTIDADE")).setAsFloat(added);
    q->paramByName(QStringLiteral("ID")).setAsFloat(items->value(row, key).toDouble());
    q->execSql();
}

void ScanCounting::writeLots() {
    Query* items = counting_->items();
    const int key = items->fieldIndex(counting_->keyField());
    for (const Scan& s : scans_) {
        if (!s.keepsLot())
            continue;
        TempQuery q(items->databaseName());
        q->setSql({QStringLiteral("INSERT INTO ZEMTA_MAT.LOTE_ITEM_CONFERENCIA"),
                   QStringLiteral("  (") + lotItemColumn_ +
                       QStringLiteral(", LOTE, DATA_VALIDADE, DATA_FABRICACAO, QUANTIDADE)"),
                   QStringLiteral("VALUES (:ID, :LOTE, :DATA_VALIDADE, :DATA_FABRICACAO, :QUANTIDADE)")});
        q->paramByName(QStringLiteral("ID")).setAsFloat(items->value(s.row, key).toDouble());
        setText(q->paramByName(QStringLiteral("LOTE")), s.lot);
        setDate(q->paramByName(QStringLiteral("DATA_VALIDADE")), s.expiry);
        setDate(q->paramByName(QStringLiteral("DATA_FABRICACAO")), s.production);
        q->paramByName(QStringLiteral("QUANTIDADE")).setAsFloat(s.quantity);
        q->execSql();
    }
}

void ScanCounting::typedOver(int row) {
    for (Scan& s : scans_)
        if (s.row == row)
            s.typedOver = true;
    showLots();
}

const QList<ScanCounting::Lot>& ScanCounting::storedLots(double item) {
    if (const auto read = stored_.constFind(item); read != stored_.constEnd())
        return *read;
    QList<Lot> lots;
    TempQuery q(counting_->items()->databaseName());
    q->setSql({QStringLiteral("SELECT LOTE, DATA_VALIDADE, DATA_FABRICACAO, SUM(QUANTIDADE) QUANTIDADE"),
               QStringLiteral("  FROM ZEMTA_MAT.LOTE_ITEM_CONFERENCIA"),
               QStringLiteral(" WHERE ") + lotItemColumn_ + QStringLiteral(" = :ID"),
               QStringLiteral(" GROUP BY LOTE, DATA_VALIDADE, DATA_FABRICACAO"),
               QStringLiteral(" ORDER BY DATA_VALIDADE, LOTE")});
    q->paramByName(QStringLiteral("ID")).setAsFloat(item);
    for (q->open(); !q->eof(); q->next())
        lots.append({q->field(QStringLiteral("LOTE")).asString(),
                     q->field(QStringLiteral("DATA_VALIDADE")).asDateTime().date(),
                     q->field(QStringLiteral("DATA_FABRICACAO")).asDateTime().date(),
                     q->field(QStringLiteral("QUANTIDADE")).asFloat()});
    return stored_[item] = lots;
}

// The lots of the item the grid is on: those stored, then those scanned since.
void ScanCounting::showLots() {
    lots_->setRowCount(0);
    Query* items = counting_->items();
    const int row = counting_->view()->currentIndex().row();
    if (!items->isOpen() || row < 0 || row >= items->recordCount())
        return;
    auto add = [this](const QString& lot, const QDate& expiry, const QDate& production, double quantity) {
        const int at = lots_->rowCount();
        lots_->insertRow(at);
        const QStringList texts = {lot, dateText(expiry), dateText(production),
                                   QLocale().toString(quantity, 'f', 4)};
        for (int c = 0; c < texts.size(); ++c)
            lots_->setItem(at, c, new QTableWidgetItem(texts.at(c)));
    };
    for (const Lot& stored :
         storedLots(items->value(row, items->fieldIndex(counting_->keyField())).toDouble()))
        add(stored.lot, stored.expiry, stored.production, stored.quantity);
    for (const Scan& s : scans_)
        if (s.row == row && s.keepsLot())
            add(s.lot, s.expiry, s.production, s.quantity);
}
