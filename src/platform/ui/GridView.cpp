#include "platform/ui/GridView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace platform::ui {

GridView::GridView(QWidget* parent) : QWidget(parent), view_(new QTableView(this)), footer_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    footer_->setFixedHeight(fontMetrics().height() + 6);
    footer_->setAutoFillBackground(true);
    view_->setObjectName(QStringLiteral("view"));
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, &GridView::refreshFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridView::refreshFooter);
}

void GridView::setModel(QAbstractItemModel* model) {
    view_->setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::refreshFooter);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridView::refreshFooter);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridView::refreshFooter);
    refreshFooter();
}

void GridView::setFooterSummary(int column, std::function<QString()> summary) {
    summaries_.insert(column, std::move(summary));
    if (!labels_.contains(column))
        labels_.insert(column, new QLabel(footer_));
    refreshFooter();
}

QString GridView::footerText(int column) const { return labels_.contains(column) ? labels_[column]->text() : QString(); }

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

} // namespace platform::ui
