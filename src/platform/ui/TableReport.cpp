#include "platform/ui/TableReport.h"

#include "platform/FormatSettings.h"

#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform::ui {
namespace {

class PageWriter {
public:
    PageWriter(QPagedPaintDevice& device, TableReport& report)
        : device_(device), report_(report), painter_(&device), issued_(QDateTime::currentDateTime()) {
        QFont font = painter_.font();
        font.setPointSizeF(8);
        painter_.setFont(font);
        page_ = painter_.viewport();
        line_ = painter_.fontMetrics().height();
        startPage();
    }

    void row(const QStringList& values) {
        const QRect last = cell(int(report_.columns.size()) - 1, y_, 10000);
        const int height = std::max(
            line_,
            painter_.boundingRect(last, Qt::TextWordWrap, values.value(int(report_.columns.size()) - 1))
                .height());
        if (y_ + height > footerTop()) {
            endPage();
            device_.newPage();
            startPage();
        }
        for (int c = 0; c < int(report_.columns.size()); ++c)
            painter_.drawText(cell(c, y_, height), Qt::TextWordWrap, values.value(c));
        y_ += height + 2;
    }

    void finish() { endPage(); }

private:
    int footerTop() const { return page_.bottom() - 2 * line_; }

    QRect cell(int column, int top, int height) const {
        double left = 0;
        for (int c = 0; c < column; ++c)
            left += report_.columns[c].widthShare;
        return QRect(page_.left() + int(left * page_.width()), top,
                     int(report_.columns[column].widthShare * page_.width()) - 4, height);
    }

    void startPage() {
        ++pageNumber_;
        y_ = page_.top();
        QFont bold = painter_.font();
        bold.setBold(true);
        bold.setPointSizeF(12);
        painter_.save();
        painter_.setFont(bold);
        painter_.drawText(QRect(page_.left(), y_, page_.width(), 2 * line_), Qt::AlignHCenter, report_.title);
        painter_.restore();
        y_ += 2 * line_;
        for (const auto& [label, value] : report_.headerFields) {
            painter_.drawText(QRect(page_.left(), y_, page_.width(), line_), Qt::AlignLeft,
                              label + " " + value);
            y_ += line_;
        }
        y_ += line_ / 2;
        for (int c = 0; c < int(report_.columns.size()); ++c)
            painter_.drawText(cell(c, y_, line_), Qt::AlignLeft, report_.columns[c].caption);
        y_ += line_;
        painter_.drawLine(page_.left(), y_, page_.right(), y_);
        y_ += 4;
    }

    void endPage() {
        const int top = footerTop() + line_ / 2;
        painter_.drawLine(page_.left(), top, page_.right(), top);
        const QRect band(page_.left(), top + 2, page_.width(), line_);
        painter_.drawText(band, Qt::AlignLeft, report_.banner);
        painter_.drawText(band, Qt::AlignHCenter,
                          "Emissão: " + issued_.toString(FormatSettings::shortDateFormat() + " HH:mm:ss"));
        painter_.drawText(band, Qt::AlignRight, "Pag.: " + QString::number(pageNumber_));
    }

    QPagedPaintDevice& device_;
    TableReport& report_;
    QPainter painter_;
    QDateTime issued_;
    QRect page_;
    int line_ = 0;
    int y_ = 0;
    int pageNumber_ = 0;
};

} // namespace

void TableReport::print(QPagedPaintDevice& device, const std::vector<QStringList>& rows) {
    if (beforePrint)
        beforePrint(*this);
    PageWriter writer(device, *this);
    for (const QStringList& row : rows)
        writer.row(row);
    writer.finish();
}

bool TableReport::printToSystemPrinter(const std::vector<QStringList>& rows, QWidget* parent) {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        QPrinter device(printer);
        print(device, rows);
        return true;
    }
    const QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar relatório em PDF"),
                                                      QString(), QStringLiteral("PDF (*.pdf)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return false;
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(file);
    print(device, rows);
    return true;
}

} // namespace platform::ui
