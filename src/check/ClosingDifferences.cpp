#include "check/ClosingDifferences.h"

#include "platform/Error.h"
#include "platform/ui/MessageService.h"

#include <QLocale>
#include <cmath>

using platform::ui::MessageService;

QString ClosingDifferences::quantity(double value) {
    return QLocale().toString(value, 'f', 4);
}

ClosingDifferences::ClosingDifferences(QString heading, QString expectedWord, double tolerance, bool refuse)
    : heading_(std::move(heading)), expectedWord_(std::move(expectedWord)), tolerance_(tolerance),
      refuse_(refuse) {}

bool ClosingDifferences::beyond(double expected, double counted) const {
    if (!std::isfinite(expected) || !std::isfinite(counted))
        return true;
    return std::abs(counted - expected) > std::abs(expected) * tolerance_ / 100 + 0.00005;
}

void ClosingDifferences::add(double material, const QString& name, double expected, double counted) {
    if (std::abs(counted - expected) < 0.00005)
        return;
    beyond_ = beyond_ || beyond(expected, counted);
    listing_ +=
        QStringLiteral("\rMaterial %1 - %2: %3 %4, conferido %5")
            .arg(QLocale::c().toString(material), name, expectedWord_, quantity(expected), quantity(counted));
}

void ClosingDifferences::addUncompared(const QString& text) {
    beyond_ = true;
    listing_ += u'\r' + text;
}

void ClosingDifferences::confirm() const {
    if (listing_.isEmpty())
        return;
    const QString listing = heading_ + listing_ + u'\r';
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
