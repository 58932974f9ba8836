#pragma once

#include "forms/TF_Single_Form5.h"

namespace Ui {
class TF_ConferenciaFisicaRedespacho;
}

// The supplies check list screen, the module's exported screen.
class TF_ConferenciaFisicaRedespacho : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConferenciaFisicaRedespacho(QWidget* parent = nullptr);
    ~TF_ConferenciaFisicaRedespacho() override;

    void FormCreate() override;

    std::unique_ptr<Ui::TF_ConferenciaFisicaRedespacho> ui;
};

extern TF_ConferenciaFisicaRedespacho* F_ConferenciaFisicaRedespacho;
