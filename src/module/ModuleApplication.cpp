#include "module/ModuleApplication.h"

#include "check/TF_ConferenciaFisicaRedespacho.h"
#include "forms/TF_PesquisaGlobal.h"
#include "forms/TF_PesquisaGlobal2.h"
#include "forms/TF_PesquisaGlobal5.h"
#include "forms/TF_PesquisaGlobal5Report.h"
#include "module/SharedRoutines.h"
#include "module/TDataModule_Library.h"
#include "module/TF_Erro.h"
#include "platform/FormatSettings.h"
#include "platform/ui/ExceptionDispatch.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDateTime>
#include <cstdio>

namespace {

ModuleApplication* application = nullptr;

template <typename T> void freeShared(T*& reference) {
    T* object = reference;
    reference = nullptr;
    delete object;
}

} // namespace

ModuleApplication::ModuleApplication() {
    setObjectName(QStringLiteral("ModuleApplication"));
}

ModuleApplication::~ModuleApplication() {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        delete it->data();
}

bool ModuleApplication::isLoaded() {
    return application != nullptr;
}

ModuleApplication& ModuleApplication::instance() {
    if (!application) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw platform::Error(QStringLiteral(
                "O módulo precisa da QApplication do programa hospedeiro criada antes de ser carregado."));
        application = new ModuleApplication();
        application->load();
    }
    return *application;
}

void ModuleApplication::unload() {
    if (application && !application->exited_)
        std::fprintf(stderr, "conferencia: library unloaded without LibExit\n");
    // At process exit the host's QApplication may be gone: its windows went with it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qApp->setProperty("conferencia_module", QVariant());
        delete application;
    }
    application = nullptr;
}

// Loading: the shared objects in their order, nothing connected or shown.
void ModuleApplication::load() {
    // Hosts and tests find the module's objects from here.
    qApp->setProperty("conferencia_module", QVariant::fromValue(static_cast<QObject*>(this)));
    own(forms::F_PesquisaGlobal = new forms::TF_PesquisaGlobal());
    own(forms::F_PesquisaGlobal2 = new forms::TF_PesquisaGlobal2());
    own(forms::F_PesquisaGlobal5 = new forms::TF_PesquisaGlobal5());
    own(forms::F_PesquisaGlobal5Report = new forms::TF_PesquisaGlobal5Report());
    own(F_Erro = new TF_Erro());
    own(DataModule_Library = new TDataModule_Library(this));
    platform::FormatSettings::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

void ModuleApplication::DBSync(const char* hostConnection) {
    if (!DataModule_Library)
        throw platform::Error(QStringLiteral(
            "O módulo já foi encerrado (LibExit): carregue a biblioteca de novo antes do DBSync."));
    if (!window_) {
        window_ = std::make_unique<QWidget>();
        window_->setObjectName(QStringLiteral("ApplicationWindow"));
    }
    platform::ui::ExceptionDispatch::setHook([](const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(e);
        else
            platform::ui::ExceptionDispatch::showDefault(e);
    });
    DataModule_Library->BindToHost(QString::fromUtf8(hostConnection));
}

QDateTime ModuleApplication::localNow() {
    const QDateTime fixed = qApp->property("conferencia_localClock").toDateTime();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

// Three hours each way, inclusive.
bool ModuleApplication::clocksAgree() {
    const QDateTime server = DataHoraServidor();
    const QDateTime local = localNow();
    return qAbs(server.msecsTo(local)) <= 3LL * 60 * 60 * 1000;
}

void ModuleApplication::openScreen(bool modal) {
    TF_ConferenciaFisicaRedespacho* screen = createForm(F_ConferenciaFisicaRedespacho);
    if (!modal) {
        screen->show();
        return;
    }
    struct Destroy {
        TF_ConferenciaFisicaRedespacho* screen;
        ~Destroy() {
            if (F_ConferenciaFisicaRedespacho == screen)
                F_ConferenciaFisicaRedespacho = nullptr;
            delete screen;
        }
    } destroy{screen};
    if (!clocksAgree()) {
        platform::ui::MessageService::warning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    screen->exec();
}

QVariant ModuleApplication::openSearch(const QString& formName, const QString& sql) {
    using namespace forms;
    if (formName == QLatin1String("F_PesquisaGlobal") && F_PesquisaGlobal) {
        F_PesquisaGlobal->Query->setSql({sql});
        F_PesquisaGlobal->WordSearch = sql.contains(QLatin1String(":WordSearch"), Qt::CaseInsensitive);
        F_PesquisaGlobal->ResultField = 1;
        return F_PesquisaGlobal->Open();
    }
    if (formName == QLatin1String("F_PesquisaGlobal2") && F_PesquisaGlobal2)
        return F_PesquisaGlobal2->Open(sql, 1, 2, 1, pgWordSearch);
    if (formName == QLatin1String("F_PesquisaGlobal5") && F_PesquisaGlobal5)
        return F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch);
    if (formName == QLatin1String("F_PesquisaGlobal5Report") && F_PesquisaGlobal5Report) {
        F_PesquisaGlobal5Report->parametrosPesquisa.Sql = sql;
        F_PesquisaGlobal5Report->parametrosPesquisa.utilizaMultiplasSelecao =
            sql.trimmed().startsWith(QLatin1String("SELECT 0 SEL"), Qt::CaseInsensitive);
        const std::optional<QStringList> chosen = F_PesquisaGlobal5Report->Open();
        return chosen ? QVariant(*chosen) : QVariant();
    }
    throw platform::Error(QStringLiteral("Não há diálogo de pesquisa %1.").arg(formName));
}

// Frees the shared objects in their order; a second call finds nothing.
void ModuleApplication::LibExit() {
    exited_ = true;
    freeShared(forms::F_PesquisaGlobal);
    freeShared(forms::F_PesquisaGlobal2);
    freeShared(forms::F_PesquisaGlobal5);
    freeShared(F_Erro);
    freeShared(DataModule_Library);
    platform::ui::ExceptionDispatch::setHook({});
}
