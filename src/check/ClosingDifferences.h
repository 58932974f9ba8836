#pragma once

#include <QString>
#include <QStringList>

// Differences between what a check expected and what was counted, said when
// it closes: within the tolerance as information; beyond it asking for
// confirmation or, as set, refusing the closing.
class ClosingDifferences {
public:
    // A quantity as the check shows it, in the user's locale.
    static QString quantity(double value);
    // `heading` opens the listing; `expectedWord` names the expected quantity
    // ("esperado", "faturado"); `tolerance` is a percent of the expected one.
    ClosingDifferences(QString heading, QString expectedWord, double tolerance, bool refuse);
    // Adds the material when its counted quantity differs from the expected.
    void add(double material, const QString& name, double expected, double counted);
    // Something that could not be compared counts as beyond the tolerance.
    void addUncompared(const QString& text);
    // True when the difference goes beyond the tolerance.
    bool beyond(double expected, double counted) const;
    // Says the differences; raises the silent abort when the clerk does not
    // confirm or the closing is refused.
    void confirm() const;

private:
    QString heading_;
    QString expectedWord_;
    double tolerance_;
    bool refuse_;
    QString listing_;
    bool beyond_ = false;
};
