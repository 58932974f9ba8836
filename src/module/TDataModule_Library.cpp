/*
 * Builds the module's shared data module. Database1 is registered as "Data_Base" and starts from
 * design-time parameters drawn from ModuleSettings. Its connect hooks refuse unusable settings
 * and, once connected, set the role, the NLS parameters and the company. BindToHost binds to the
 * host's connection to read and consume the host's "*BDE*" session rows, applies them as
 * parameters, binds again and then picks the interface language. SetEmpresa reuses the
 * after-connect company block to switch company later.
 */
#include "module/TDataModule_Library.h"

#include "module/ModuleSettings.h"
#include "platform/Error.h"
#include "platform/db/TempQuery.h"
#include "platform/ui/Localizer.h"

#include <QCoreApplication>
#include <QDir>

using platform::db::Database;
using platform::db::TempQuery;

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Shared by the after-connect hook and SetEmpresa, so both set the company through the same call.
const QString setEmpresaBlock = QStringLiteral("BEGIN ZEMTA.PKG_ZEMTA.SET_EMPRESA(:empresa); END;");

// The number a parameter holds, or the fallback when it holds none.
double numberOr(const QString& text, double fallback) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // For example, " 3 " gives 3, while "" or "abc" gives the fallback.
    return ok ? value : fallback;
}

ModuleSettings requireUsableSettings() {
    // A non-empty problem means the settings cannot be used, and its text becomes the error
    // message.
    ModuleSettings settings = ModuleSettings::load();
    if (!settings.problem.isEmpty())
        throw platform::Error(settings.problem);
    return settings;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), Database1(new Database(QStringLiteral("Data_Base"), this)),
      siLangDispatcher_Main(new LanguageDispatcher(this)) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1->setObjectName(QStringLiteral("Database1"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    Database1->setParams(designTimeParams());
    // A settings file that was refused gives its own reason, not a failed login.
    Database1->beforeConnect = [](Database&) { requireUsableSettings(); };
    Database1->afterConnect = [this](Database& sender) { Database1AfterConnect(sender); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() = default;

QStringList TDataModule_Library::designTimeParams() {
    const ModuleSettings settings = ModuleSettings::load();
    // Only the server name and password come from the settings file; every other entry is fixed.
    // DEFAULT COMPANY=1 is read back by the after-connect hook.
    return {"SERVER NAME=" + settings.serverName,
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("USER NAME=zemta$admin"),
            "PASSWORD=" + settings.password,
            QStringLiteral("DEFAULT COMPANY=1")};
}

// The component pack's texts in the host's language, when the host ships them.
void TDataModule_Library::DataModuleCreate() {
    const QString file =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    platform::ui::Localizer& cxLocalizer = platform::ui::Localizer::instance();
    // Without the file, the localizer stays inactive and the components keep their built-in texts.
    if (!cxLocalizer.load(file))
        return;
    cxLocalizer.selectLanguage(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::BindToHost(const QString& hostConnection) {
    // The first bind exists only so LeParametrosSessaoBDE can read the session rows through the
    // host's connection. The parameters are then set while unbound, and the second bind runs with
    // them.
    Database1->close();
    Database1->bindToConnection(hostConnection);
    const QString lines = LeParametrosSessaoBDE();
    Database1->unbind();
    QStringList params = lines.split(QStringLiteral("\r\n"));
    // Text ending in CR LF splits into a trailing empty element: "A=1\r\nB=2\r\n" gives A=1, B=2
    // and "". An empty text gives one empty element, which removeLast also drops.
    params.removeLast(); // every line ends with CR LF
    Database1->setParams(params);
    Database1->bindToConnection(hostConnection);
    bool ok = false;
    const int language = Database1->param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    // A missing or non-numeric LANGUAGE parameter selects language 1.
    siLangDispatcher_Main->setActiveLanguage(ok ? language : 1);
}

QString TDataModule_Library::LeParametrosSessaoBDE() {
    TempQuery q(QStringLiteral("data_base"));
    q->setSql(
        {QStringLiteral("select * from zemta.zemta_session where name like '*BDE*%' order by n_value")});
    q->open();
    QString text;
    for (q->first(); !q->eof(); q->next()) {
        // Every "*BDE*" marker is removed from the name, so "*BDE*LANGUAGE" becomes "LANGUAGE".
        const QString name = q->field(QStringLiteral("name")).asString().remove(QStringLiteral("*BDE*"));
        text += name + "=" + q->field(QStringLiteral("c_value")).asString() + QStringLiteral("\r\n");
    }
    // The rows are deleted after being read, so a second call returns an empty text.
    q->setSql({QStringLiteral("delete zemta.zemta_session where name like '*BDE*%'")});
    q->execSql();
    return text;
}

void TDataModule_Library::Database1AfterConnect(Database& Sender) {
    // The settings are checked again here because the role password comes from them.
    const ModuleSettings settings = requireUsableSettings();
    TempQuery q(QStringLiteral("Data_Base"));
    q->setSql({"SET ROLE ZEMTA_USER IDENTIFIED BY " + settings.rolePassword});
    q->execSql();
    q->setSql({QStringLiteral("BEGIN ZEMTA.SET_NLS_PARAMETERS; END;")});
    q->execSql();
    q->setSql({setEmpresaBlock});
    q->paramByName(QStringLiteral("empresa"))
        .setAsFloat(numberOr(Sender.param(QStringLiteral("DEFAULT COMPANY")), 1));
    q->execSql();
}

void TDataModule_Library::SetEmpresa(double Codigo) {
    TempQuery q(QStringLiteral("Data_Base"));
    q->setSql({setEmpresaBlock});
    q->paramByName(QStringLiteral("empresa")).setAsFloat(Codigo);
    q->execSql();
}
