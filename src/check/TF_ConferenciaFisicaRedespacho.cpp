#include "check/TF_ConferenciaFisicaRedespacho.h"

#include "ui_TF_ConferenciaFisicaRedespacho.h"

TF_ConferenciaFisicaRedespacho* F_ConferenciaFisicaRedespacho = nullptr;

TF_ConferenciaFisicaRedespacho::TF_ConferenciaFisicaRedespacho(QWidget* parent)
    : TF_Single_Form5(parent), ui(std::make_unique<Ui::TF_ConferenciaFisicaRedespacho>()) {
    setObjectName(QStringLiteral("F_ConferenciaFisicaRedespacho"));
    auto* content = new QWidget(this);
    ui->setupUi(content);
    adoptContent(content);
    setWindowTitle(QStringLiteral("Conferência Física de Suprimentos"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

TF_ConferenciaFisicaRedespacho::~TF_ConferenciaFisicaRedespacho() = default;

void TF_ConferenciaFisicaRedespacho::FormCreate() {
    TF_Single_Form5::FormCreate();
    setWindowState(windowState() | Qt::WindowMaximized);
}
