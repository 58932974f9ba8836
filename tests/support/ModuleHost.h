#pragma once

#include <QApplication>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

// Loads the real module library with dlopen, as the host program does, and
// gives tests its exports, its message boxes and its windows.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}
// Clicks the button of that name, as a person does.
void click(QWidget* w, const char* name);
// Types an access key into the purchase detail's key field as a scanner
// does, then leaves the field with Enter.
void scanKey(QWidget* detail, const QString& key);

class ModuleHost : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString kind;
        QString text;
    };

    // Writes a settings file (mode 0600) whose own connection is `conninfo`,
    // then loads the library.
    explicit ModuleHost(const QString& conninfo);

    // The settings file holds the connection and these sections (read by the
    // module at each use).
    void setSettings(const QByteArray& sections);
    void DBSync(const char* hostConnection);
    void openScreen(int modal);
    void LibExit();

    // Message boxes are recorded here and answered with OK; questions (boxes
    // with a Yes button) with `answer`.
    QList<Message> messages;
    int answer = 0x00004000; // QMessageBox::Yes
    // The texts recorded so far, which are then forgotten.
    QStringList takeMessageTexts();
    Q_INVOKABLE int intercept(const QString& kind, const QString& text, int buttons);

    static void setLocalClock(const QDateTime& now);
    static QObject* module();
    static QObject* moduleObject(const QString& name);
    // The visible top-level window of that name (other than `besides`), or nullptr.
    static QWidget* visibleWindow(const QString& name, const QWidget* besides = nullptr);
    // Runs `action` on the window of that name once it is shown.
    void whenShown(const QString& name, std::function<void(QWidget*)> action);
    // Clicks `button` of `from`, then runs `action` in the window of that name
    // once it is shown and active, and leaves it with "&Sair" when it is still
    // open; false when the window did not open.
    bool clickAndRunIn(QWidget* from, const char* button, const QString& name,
                       const std::function<void(QWidget*)>& action);
    // Runs `action` on the first modal dialog of that class once it shows.
    template <typename Dialog> void whenModal(std::function<void(Dialog*)> action) {
        poll([action] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog)
                action(dialog);
            return dialog != nullptr;
        });
    }
    // Stops the waits that have not happened (end of each test).
    void cancelWaits();

private:
    void poll(std::function<bool()> attempt);

    QTemporaryDir settingsDir_;
    QByteArray settings_;
    QObject waits_;
    void (*dbSync_)(int, const char*, int) = nullptr;
    void (*openScreen_)(int, int) = nullptr;
    void (*libExit_)() = nullptr;
};
