#pragma once

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace platform::ui {

// A banded report of one table: a header on every page (title, labelled
// values, column heads), one detail band per row whose last column stretches
// over as many lines as it needs, and a footer (banner, issue date and time,
// page number).
class TableReport {
public:
    struct Column {
        QString caption;
        double widthShare; // of the page width
    };

    QString title;
    std::vector<std::pair<QString, QString>> headerFields; // label, value
    std::vector<Column> columns;
    QString banner;
    // Called before printing, as the report's before-print event.
    std::function<void(TableReport&)> beforePrint;

    void print(QPagedPaintDevice& device, const std::vector<QStringList>& rows);

    // The printer of the system, or a PDF file the user chooses when there is
    // none; returns false when the user gave up.
    bool printToSystemPrinter(const std::vector<QStringList>& rows, QWidget* parent);
};

} // namespace platform::ui
