#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

// The module's own application object (not the host's QApplication): it owns
// the module's forms and shared objects, creates them at load, binds them to
// the host at DBSync, opens the list screen and frees what LibExit frees.
// While loaded it is the host application's property "conferencia_module".
class ModuleApplication : public QObject {
    Q_OBJECT
public:
    static ModuleApplication& instance();
    // Whether the library could create its objects (the host's QApplication existed).
    static bool isLoaded();
    // At unload: frees what is left (the rest of the module's objects).
    static void unload();

    void DBSync(const char* hostConnection);
    void openScreen(bool modal);
    void LibExit();
    // Opens the shared search dialog of that name over `sql` as a screen of
    // the host would (for hosts and demonstrations): the chosen value, the
    // marked rows' values (F_PesquisaGlobal5Report) or null.
    Q_INVOKABLE QVariant openSearch(const QString& formName, const QString& sql);

    // Creates a form owned by the application object, stores it in
    // `reference` before its creation handler runs, then runs it.
    template <typename Form> Form* createForm(Form*& reference) {
        auto* form = new Form();
        own(form);
        reference = form;
        if constexpr (requires { form->FormCreate(); })
            form->FormCreate();
        return form;
    }
    // Frees a form created with createForm once pending events have run.
    template <typename Form> void release(Form*& reference) {
        if (reference)
            reference->deleteLater();
        reference = nullptr;
    }
    void own(QObject* object) { owned_.emplace_back(object); }

    // The local clock; a test can fix it with the application's property
    // "conferencia_localClock" (a QDateTime).
    static QDateTime localNow();

private:
    ModuleApplication();
    ~ModuleApplication() override;
    void load();
    // The server's and the local clock differ by at most three hours.
    static bool clocksAgree();

    std::vector<QPointer<QObject>> owned_;
    std::unique_ptr<QWidget> window_; // the application window, created by DBSync
    bool exited_ = false;
};
