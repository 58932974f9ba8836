/*
 * Collects per-material differences into headed listings and says them all once at closing.
 * compare opens a listing, and add and addUncompared append lines to the newest one while keeping
 * a sticky flag for anything beyond the tolerance. confirm then shows information, an error that
 * aborts, or a yes/no question whose no aborts, chosen by that flag and the refuse setting.
 */
#include "check/ClosingDifferences.h"

#include "platform/Error.h"
#include "platform/ui/MessageService.h"

#include <QLocale>
#include <cmath>

using platform::ui::MessageService;

QString ClosingDifferences::quantity(double value) {
    return QLocale().toString(value, 'f', 4);
}

QString ClosingDifferences::material(double code) {
    // The code goes through qint64 so a long code prints every digit: QString::number of a double
    // would turn 1234567 into 1.23457e+06.
    return QString::number(qint64(code));
}

ClosingDifferences::ClosingDifferences(double tolerance, bool refuse)
    : tolerance_(tolerance), refuse_(refuse) {}

void ClosingDifferences::compare(QString heading, QString expectedWord, QString comparedWord) {
    listings_.push_back({std::move(heading), std::move(expectedWord), std::move(comparedWord), QString()});
}

ClosingDifferences::Listing& ClosingDifferences::current() {
    // An add before any compare still works; its lines go to a listing with an empty heading and
    // empty words.
    if (listings_.empty())
        compare(QString(), QString(), QString());
    return listings_.back();
}

bool ClosingDifferences::beyond(double expected, double compared) const {
    if (!std::isfinite(expected) || !std::isfinite(compared))
        return true;
    // Example with tolerance 5: expected 100 allows 5.00005, so 105 is within and 105.001 is
    // beyond. Expected 0 lets no difference through, and a NaN or infinite side is always beyond.
    return std::abs(compared - expected) > std::abs(expected) * tolerance_ / 100 + 0.00005;
}

void ClosingDifferences::add(double material, const QString& name, double expected, double compared) {
    // Differences below half of the fourth decimal shown count as equal and are listed nowhere.
    if (std::abs(compared - expected) < 0.00005)
        return;
    beyond_ = beyond_ || beyond(expected, compared);
    Listing& listing = current();
    listing.lines += QStringLiteral("\rMaterial %1 - %2: %3 %4, %5 %6")
                         .arg(ClosingDifferences::material(material), name, listing.expectedWord,
                              quantity(expected), listing.comparedWord, quantity(compared));
}

void ClosingDifferences::addUncompared(const QString& text) {
    beyond_ = true;
    current().lines += u'\r' + text;
}

void ClosingDifferences::confirm() const {
    QStringList said;
    for (const Listing& listing : listings_)
        if (!listing.lines.isEmpty())
            said << listing.heading + listing.lines;
    if (said.isEmpty())
        return;
    // Each listing's lines already start with \r, so a heading and its lines come out one per
    // line.
    const QString listing = said.join(u'\r') + u'\r';
    const QString tolerance = QLocale().toString(tolerance_, 'f', 2) + u'%';
    if (!beyond_) {
        MessageService::information(listing);
        return;
    }
    if (refuse_) {
        MessageService::error(
            listing + QStringLiteral("Fechamento não permitido: há diferenças acima da tolerância de %1.")
                          .arg(tolerance));
        throw platform::Abort();
    }
    if (MessageService::show(
            MessageService::Kind::Confirmation,
            listing +
                QStringLiteral("Há diferenças acima da tolerância de %1. Fechar assim mesmo?").arg(tolerance),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        throw platform::Abort();
}
