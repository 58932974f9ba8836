/*
 * Takes a snapshot of the recorder and groups its samples by action into rows, which QMap orders
 * by action name. Each row holds the count, the errors, the successes per second, and the median
 * and p99 latency of successes only, plus the error kinds. The table, both CSV files and the PNG
 * plot are all drawn from that same snapshot. startS_ turns the recorder's times into seconds of
 * the run.
 */
#include "LoadReport.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Nearest rank on a sorted copy: the index is ceil(p·n) − 1. With n = 10, p 0.5 gives index 4 and
// p 0.99 gives index 9, the maximum. An empty list gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::ceil(p * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// Quotes the field and doubles the quotes inside it: a"b becomes "a""b".
QString csvField(QString text) {
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

LoadReport::LoadReport(const LoadRecorder& recorder, double startS, double durationS, qint64 deadlocks,
                       const QString& setup)
    : samples_(recorder.samples()), problems_(recorder.problems()), faults_(recorder.faults()),
      startS_(startS), durationS_(durationS), deadlocks_(deadlocks), setup_(setup) {
    // The pointers stay valid because samples_ is not changed after construction.
    QMap<QString, std::vector<const LoadRecorder::Sample*>> byAction;
    for (const auto& sample : samples_)
        byAction[sample.action].push_back(&sample);
    for (auto it = byAction.cbegin(); it != byAction.cend(); ++it) {
        Row row;
        row.action = it.key();
        std::vector<double> latencies;
        QMap<QString, int> kinds;
        for (const auto* sample : it.value()) {
            ++row.count;
            if (sample->error.isEmpty())
                latencies.push_back(sample->latencyMs);
            else
                ++kinds[sample->error];
        }
        row.errors = row.count - int(latencies.size());
        // Divides by the run's duration, not by the span of the samples. Failed actions are left
        // out: 120 successes in 60 s give 2.00.
        row.perSecond = double(latencies.size()) / durationS_;
        row.medianMs = percentile(latencies, 0.5);
        row.p99Ms = percentile(latencies, 0.99);
        QStringList texts;
        for (auto k = kinds.cbegin(); k != kinds.cend(); ++k)
            texts << QStringLiteral("%1 × %2").arg(k.value()).arg(k.key());
        row.errorKinds = texts.join(QStringLiteral("; "));
        rows_.push_back(row);
    }
}

// The actors without a successful action after the last fault that hit them.
QStringList LoadReport::idleAfterFaults() const {
    // Only actors with at least one sample are considered. Each starts at −1, meaning no fault has
    // hit it.
    QMap<QString, double> lastFault, lastSuccess;
    for (const auto& sample : samples_)
        if (!sample.actor.isEmpty()) {
            lastFault.insert(sample.actor, -1);
            if (sample.error.isEmpty())
                lastSuccess[sample.actor] = std::max(lastSuccess.value(sample.actor, -1), sample.startS);
        }
    // A fault with an empty actor hits every actor. A fault naming an actor that has no samples is
    // ignored.
    for (const auto& fault : faults_)
        for (auto it = lastFault.begin(); it != lastFault.end(); ++it)
            if (fault.actor.isEmpty() || fault.actor == it.key())
                it.value() = std::max(it.value(), fault.atS);
    QStringList idle;
    // Start times are compared. A fault at 40 s whose actor's last success started at 38 s lists
    // that actor, even if that action ended after 40 s.
    for (auto it = lastFault.cbegin(); it != lastFault.cend(); ++it)
        if (it.value() >= 0 && lastSuccess.value(it.key(), -1) < it.value())
            idle << it.key();
    return idle;
}

void LoadReport::printTable(QTextStream& out) const {
    out << setup_ << "\n\n";
    // A negative field width left-aligns the action column; the other columns are right-aligned.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
               .arg(QStringLiteral("ação"), -26)
               .arg(QStringLiteral("vezes"), 7)
               .arg(QStringLiteral("por s"), 7)
               .arg(QStringLiteral("mediana"), 9)
               .arg(QStringLiteral("p99"), 9)
               .arg(QStringLiteral("erros"), 6)
               .arg(QStringLiteral("erros por tipo"));
    for (const Row& row : rows_)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                   .arg(row.action, -26)
                   .arg(row.count, 7)
                   .arg(row.perSecond, 7, 'f', 2)
                   .arg(QString::number(row.medianMs, 'f', 1) + " ms", 9)
                   .arg(QString::number(row.p99Ms, 'f', 1) + " ms", 9)
                   .arg(row.errors, 6)
                   .arg(row.errorKinds);
    out << "\ndeadlocks (pg_stat_database): " << deadlocks_ << "\n";
    out << "falhas provocadas: " << faults_.size() << "\n";
    for (const auto& fault : faults_)
        out << QStringLiteral("  %1 s: ").arg(fault.atS - startS_, 0, 'f', 1) << fault.what << "\n";
    if (!faults_.empty()) {
        const QStringList idle = idleAfterFaults();
        out << "atores parados depois da sua última falha: " << idle.size()
            << (idle.isEmpty() ? QString() : QStringLiteral(" (") + idle.join(QStringLiteral(", ")) + u')')
            << "\n";
    }
    // First a count per problem kind, then the problems themselves in the order they were
    // recorded, at most 50 of them before "...".
    QMap<QString, int> kinds;
    for (const auto& problem : problems_)
        ++kinds[problem.kind];
    out << "escritas perdidas ou erradas: " << problems_.size() << "\n";
    for (auto k = kinds.cbegin(); k != kinds.cend(); ++k)
        out << "  " << k.value() << " × " << k.key() << "\n";
    int listed = 0;
    for (const auto& problem : problems_) {
        if (++listed > 50) {
            out << "  ...\n";
            break;
        }
        out << "  " << problem.kind << ": " << problem.detail << "\n";
    }
    out.flush();
}

// Truncates the file. Returns false if it cannot be opened or if the file reports an error after
// the flush.
bool LoadReport::writeCsv(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "acao,vezes,erros,por_segundo,mediana_ms,p99_ms,erros_por_tipo\n";
    for (const Row& row : rows_)
        out << csvField(row.action) << ',' << row.count << ',' << row.errors << ','
            << QString::number(row.perSecond, 'f', 3) << ',' << QString::number(row.medianMs, 'f', 2) << ','
            << QString::number(row.p99Ms, 'f', 2) << ',' << csvField(row.errorKinds) << '\n';
    // Summary rows are padded with empty fields to the header's seven columns.
    out << csvField(QStringLiteral("deadlocks")) << ',' << deadlocks_ << ",,,,,\n";
    out << csvField(QStringLiteral("escritas perdidas ou erradas")) << ',' << problems_.size() << ",,,,,\n";
    out.flush();
    return file.error() == QFileDevice::NoError;
}

bool LoadReport::writeSamples(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "ator,acao,inicio_s,latencia_ms,erro\n";
    // One line per sample; start times are relative to the run's start.
    for (const auto& sample : samples_)
        out << csvField(sample.actor) << ',' << csvField(sample.action) << ','
            << QString::number(sample.startS - startS_, 'f', 3) << ','
            << QString::number(sample.latencyMs, 'f', 2) << ',' << csvField(sample.error) << '\n';
    out.flush();
    return file.error() == QFileDevice::NoError;
}

// Every action's latency over the run, one colour per action, on a
// logarithmic scale from 0.1 ms to 100 s; failed actions are crosses.
bool LoadReport::writePlot(const QString& path) const {
    // The right margin holds the legend.
    const int width = 1400, height = 700, left = 80, right = 260, top = 40, bottom = 60;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect plot(left, top, width - left - right, height - top - bottom);
    // At least 1 s, so that x never divides by zero.
    const double maxS = std::max(durationS_, 1.0);
    const auto x = [&](double s) { return plot.left() + (s - startS_) / maxS * plot.width(); };
    const auto y = [&](double ms) {
        // Clamped to 0.1 ms–100 s, then log10 + 1 gives 0–6: 10 ms is 2/6 of the height above the
        // bottom, and values outside the range are pinned to the edges.
        const double decades = std::log10(std::clamp(ms, 0.1, 100000.0)) + 1; // 0..6
        return plot.bottom() - decades / 6 * plot.height();
    };
    painter.setPen(QColor(220, 220, 220));
    // One grid line per decade, from 0.1 ms to 100 s.
    for (int decade = -1; decade <= 5; ++decade)
        painter.drawLine(QPointF(plot.left(), y(std::pow(10, decade))),
                         QPointF(plot.right(), y(std::pow(10, decade))));
    painter.setPen(Qt::black);
    painter.drawRect(plot);
    for (int decade = -1; decade <= 5; ++decade)
        painter.drawText(QRectF(0, y(std::pow(10, decade)) - 8, left - 6, 16),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 ms").arg(std::pow(10, decade), 0, 'f', decade < 0 ? 1 : 0));
    // Eleven ticks at tenths of maxS; startS_ is added back because x subtracts it.
    for (int tick = 0; tick <= 10; ++tick) {
        const double s = maxS * tick / 10;
        painter.drawText(QRectF(x(startS_ + s) - 40, plot.bottom() + 4, 80, 16), Qt::AlignCenter,
                         QStringLiteral("%1 s").arg(s, 0, 'f', 0));
    }
    painter.drawText(QRectF(0, 8, width, 24), Qt::AlignCenter, setup_.section(u'\n', 0, 0));
    painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
    // Fault labels move down in four rows (i % 4) so that nearby faults overlap less, and each is
    // cut to 40 characters.
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        const double at = x(faults_[i].atS);
        painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
        painter.drawText(QPointF(at + 3, plot.top() + 12 + 12 * double(i % 4)), faults_[i].what.left(40));
    }
    QMap<QString, QColor> colours;
    // Hues are spread evenly by row index, so every action has its own colour.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        colours[rows_[i].action] =
            QColor::fromHsv(int(i * 360 / std::max<std::size_t>(rows_.size(), 1)), 220, 200);
    for (const auto& sample : samples_) {
        painter.setPen(colours.value(sample.action));
        const QPointF point(x(sample.startS), y(sample.latencyMs));
        if (sample.error.isEmpty()) {
            painter.drawEllipse(point, 1.5, 1.5);
        } else {
            painter.drawLine(point + QPointF(-4, -4), point + QPointF(4, 4));
            painter.drawLine(point + QPointF(-4, 4), point + QPointF(4, -4));
        }
    }
    // The legend stands at the right of the plot, one row every 20 px, in row order.
    int line = 0;
    for (const Row& row : rows_) {
        const QPointF at(plot.right() + 16, plot.top() + 10 + 20 * line++);
        painter.setPen(colours.value(row.action));
        painter.setBrush(colours.value(row.action));
        painter.drawEllipse(at, 4, 4);
        painter.setPen(Qt::black);
        painter.drawText(at + QPointF(10, 5), row.action);
    }
    painter.end();
    // Returns false when the PNG cannot be saved.
    return image.save(path, "PNG");
}
