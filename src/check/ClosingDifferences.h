#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Differences between what a check expected and what was counted, said when
// it closes: within the tolerance as information; beyond it asking for
// confirmation or, as set, refusing the closing. Several comparisons (the
// invoice against the order, the count against the invoice) are said at once.
class ClosingDifferences {
public:
    // A quantity as the check shows it, in the user's locale.
    static QString quantity(double value);
    // A material's code as the check shows it: every digit, whatever its length.
    static QString material(double code);
    // `tolerance` is a percent of the expected quantity.
    ClosingDifferences(double tolerance, bool refuse);
    // Starts a listing: `heading` opens it when something in it differs; the
    // words name the quantities compared ("esperado" and "conferido", ...).
    void compare(QString heading, QString expectedWord, QString comparedWord);
    // Adds the material to the listing when the quantities differ.
    void add(double material, const QString& name, double expected, double compared);
    // Something that could not be compared counts as beyond the tolerance.
    void addUncompared(const QString& text);
    // True when the difference goes beyond the tolerance.
    bool beyond(double expected, double compared) const;
    // Says the differences; raises the silent abort when the clerk does not
    // confirm or the closing is refused.
    void confirm() const;

private:
    struct Listing {
        QString heading;
        QString expectedWord;
        QString comparedWord;
        QString lines;
    };
    Listing& current();

    double tolerance_;
    bool refuse_;
    std::vector<Listing> listings_;
    bool beyond_ = false;
};
