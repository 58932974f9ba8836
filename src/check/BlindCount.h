#pragma once

#include <QMap>
#include <QString>

// The blind count, a setting of the company's materials parameters: closing a
// check shows how the counts differ from what is still to be received, and
// differences beyond the tolerance ask for confirmation or, as set, are
// refused. Off, closing is as it always was.
class BlindCount {
public:
    // `counted`: the counted quantity per material, as saved. Raises the
    // silent abort when the clerk does not confirm or the closing is refused.
    static void confirmClosing(double company, double year, double number,
                               const QMap<double, double>& counted);
};
