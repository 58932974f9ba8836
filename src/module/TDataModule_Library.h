#pragma once

#include "module/LanguageDispatcher.h"
#include "platform/db/Database.h"

#include <QObject>

// The shared data module: Database1, the database every dataset of the module
// names "Data_Base", with its design-time settings; the language dispatcher;
// and the handshake with the host's session table.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    platform::db::Database* Database1;
    LanguageDispatcher* siLangDispatcher_Main;

    // Steps 3 to 9 of DBSync: binds Database1 to the host's connection with
    // the host's session parameters and sets the interface language.
    void BindToHost(const QString& hostConnection);
    // The "*BDE*" rows of the host's session table as name=value lines, each
    // ended by CR LF; the rows are deleted.
    QString LeParametrosSessaoBDE();
    void SetEmpresa(double Codigo);

    void DataModuleCreate();
    void Database1AfterConnect(platform::db::Database& Sender);

    static QStringList designTimeParams();
};

extern TDataModule_Library* DataModule_Library;
