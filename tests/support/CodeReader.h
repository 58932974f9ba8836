#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Bar codes read back from a picture by real readers: ZBar for linear codes
// and QR, libdmtx for DataMatrix (which ZBar does not read).
struct ReadCode {
    QString type; // ZBar's name ("CODE-128", "EAN-13", "QR-Code"...) or "DataMatrix"
    QByteArray data;
    bool gs1 = false; // read with a leading FNC1
};

QList<ReadCode> readCodes(const QImage& picture);
