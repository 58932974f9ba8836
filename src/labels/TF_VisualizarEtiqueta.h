#pragma once

#include "platform/zpl/ZplLabel.h"

#include <QDialog>

// A label as the printer would print it, one screen pixel per printer dot,
// with the commands the preview could not draw.
class TF_VisualizarEtiqueta : public QDialog {
    Q_OBJECT
public:
    TF_VisualizarEtiqueta(QWidget* parent, const platform::zpl::ZplLabel& etiqueta);
};
