#include "platform/ui/GridView.h"

#include "platform/ui/GridCellDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace platform::ui {

GridView::GridView(QWidget* parent)
    : QWidget(parent), view_(new QTableView(this)), bandBar_(new QWidget(this)), footer_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bandBar_);
    layout->addWidget(view_);
    bandBar_->setFixedHeight(fontMetrics().height() + 6);
    bandBar_->hide();
    layout->addWidget(footer_);
    footer_->setFixedHeight(fontMetrics().height() + 6);
    footer_->setAutoFillBackground(true);
    view_->setObjectName(QStringLiteral("view"));
    view_->setItemDelegate(new GridCellDelegate(this));
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    for (auto refresh : {&GridView::refreshFooter, &GridView::placeBands}) {
        connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, refresh);
        connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
    }
}

void GridView::setBands(const QList<QPair<QString, int>>& bands) {
    for (const auto& band : bands) {
        auto* label = new QLabel(band.first, bandBar_);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Raised);
        bands_.append({label, band.second});
    }
    bandBar_->setVisible(!bands_.isEmpty());
    placeBands();
}

QStringList GridView::bandCaptions() const {
    QStringList captions;
    for (const auto& band : bands_)
        captions << band.first->text();
    return captions;
}

void GridView::placeBands() {
    QHeaderView* header = view_->horizontalHeader();
    int column = 0;
    const int offset = view_->verticalHeader()->width() + view_->frameWidth();
    for (const auto& [label, span] : bands_) {
        int width = 0;
        for (int c = column; c < column + span; ++c)
            width += header->sectionSize(c);
        label->setGeometry(offset + header->sectionViewportPosition(column), 0, width, bandBar_->height());
        column += span;
    }
}

void GridView::setModel(QAbstractItemModel* model) {
    view_->setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::refreshFooter);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridView::refreshFooter);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridView::refreshFooter);
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::placeBands);
    // An empty list (a dataset closed to be read again) keeps the widths of the rows read last.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        if (model->rowCount() > 0)
            fitColumns();
    });
    refreshFooter();
    placeBands();
}

void GridView::fitColumnsToRowsInView() {
    fitColumns_ = true;
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Qt measures only the rows in view with precision 0, while the view is visible.
    view_->horizontalHeader()->setResizeContentsPrecision(0);
    view_->installEventFilter(this);
    fitColumns();
}

void GridView::fitColumns() {
    if (!fitColumns_)
        return;
    fitWhenShown_ = !view_->isVisible();
    if (!fitWhenShown_)
        view_->resizeColumnsToContents();
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Show && fitWhenShown_)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void GridView::setFooterSummary(int column, std::function<QString()> summary) {
    summaries_.insert(column, std::move(summary));
    if (!labels_.contains(column))
        labels_.insert(column, new QLabel(footer_));
    refreshFooter();
}

QString GridView::footerText(int column) const {
    return labels_.contains(column) ? labels_[column]->text() : QString();
}

// Each summary sits under its column.
void GridView::refreshFooter() {
    const int offset = view_->verticalHeader()->width() + view_->frameWidth();
    for (auto it = labels_.begin(); it != labels_.end(); ++it) {
        QHeaderView* header = view_->horizontalHeader();
        it.value()->setText(summaries_.value(it.key())());
        it.value()->setGeometry(offset + header->sectionViewportPosition(it.key()), 2,
                                std::max(header->sectionSize(it.key()), it.value()->sizeHint().width()),
                                footer_->height() - 4);
    }
}

void GridView::drawCell(QStyleOptionViewItem& cell, const QModelIndex& index) const {
    if (oddRowColor_.isValid())
        cell.backgroundBrush = index.row() % 2 == 1 ? QBrush(oddRowColor_) : QBrush(Qt::white);
    if (customDrawCell_)
        customDrawCell_(cell, index);
}

void GridView::commitEditor() {
    QWidget* editor = view_->indexWidget(view_->currentIndex());
    QAbstractItemDelegate* delegate = view_->itemDelegateForIndex(view_->currentIndex());
    if (!editor || !delegate)
        return;
    emit delegate->commitData(editor);
    if (view_->indexWidget(view_->currentIndex()) == editor) // committing may have closed it
        emit delegate->closeEditor(editor);
}

} // namespace platform::ui
