/*
 * Acts as the host program for tests. The constructor writes the settings file and publishes its
 * path in CONFERENCIA_SETTINGS, then installs this object as the message interceptor. It then
 * opens the library and resolves DBSync, the screen export and LibExit; the wrappers below only
 * forward to those pointers. Window waits are timers owned by waits_ that retry an attempt every
 * 50 ms from the event loop until it succeeds; cancelWaits deletes those still pending.
 */
#include "support/ModuleHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>

ModuleHost::ModuleHost(const QString& conninfo) {
    // settings_ is kept as the fixed head of the file, so each setSettings call rewrites the whole
    // file as this head plus the sections given.
    settings_ = ("[Database1]\nServerName=\"" + conninfo + "\"\nPassword=\n[Role]\nPassword=\n").toUtf8();
    setSettings({});
    qputenv("CONFERENCIA_SETTINGS", settingsDir_.filePath(QStringLiteral("conferencia.ini")).toUtf8());
    qApp->setProperty("conferencia_messageInterceptor", QVariant::fromValue(static_cast<QObject*>(this)));

    // RTLD_NOW resolves every symbol while loading, so a missing dependency stops the program here
    // rather than in the middle of a test.
    void* library = dlopen(CONFERENCIA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        qFatal("%s", dlerror());
    dbSync_ = reinterpret_cast<void (*)(int, const char*, int)>(dlsym(library, "DBSync"));
    openScreen_ = reinterpret_cast<void (*)(int, int)>(dlsym(library, "Ex_F_ConferenciaFisicaRedespacho"));
    libExit_ = reinterpret_cast<void (*)()>(dlsym(library, "LibExit"));
    if (!dbSync_ || !openScreen_ || !libExit_)
        qFatal("the library lacks the module's exports");
}

void ModuleHost::setSettings(const QByteArray& sections) {
    QFile file(settingsDir_.filePath(QStringLiteral("conferencia.ini")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(settings_ + sections);
}

void ModuleHost::DBSync(const char* hostConnection) {
    dbSync_(0, hostConnection, 0);
}
void ModuleHost::openScreen(int modal) {
    openScreen_(0, modal);
}
void ModuleHost::LibExit() {
    libExit_();
}

int ModuleHost::intercept(const QString& kind, const QString& text, int buttons) {
    messages.append({kind, text});
    // A box offering Yes (bit 0x00004000 of buttons) gets `answer`; every other box gets Ok.
    return buttons & 0x00004000 ? answer : 0x00000400; // QMessageBox::Yes, QMessageBox::Ok
}

void ModuleHost::setLocalClock(const QDateTime& now) {
    qApp->setProperty("conferencia_localClock", now);
}

QObject* ModuleHost::module() {
    return qApp->property("conferencia_module").value<QObject*>();
}

QObject* ModuleHost::moduleObject(const QString& name) {
    return module() ? module()->findChild<QObject*>(name) : nullptr;
}

QWidget* ModuleHost::visibleWindow(const QString& name, const QWidget* besides) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible() && w != besides)
            return w;
    return nullptr;
}

void ModuleHost::poll(std::function<bool()> attempt) {
    // The timer's parent is waits_, so cancelWaits can find it while it still waits.
    auto* timer = new QTimer(&waits_);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, attempt] {
        // The timer is stopped before the attempt, so an attempt that runs a nested event loop (a
        // modal dialog, qWaitForWindowActive) does not fire it again. On failure it restarts with
        // the same 50 ms interval.
        timer->stop();
        if (!attempt())
            timer->start();
        else
            timer->deleteLater();
    });
    timer->start(50);
}

void ModuleHost::whenShown(const QString& name, std::function<void(QWidget*)> action) {
    poll([name, action] {
        QWidget* w = visibleWindow(name);
        if (w)
            action(w);
        return w != nullptr;
    });
}

void click(QWidget* w, const char* name) {
    child<QAbstractButton>(w, name)->click();
}

void scanKey(QWidget* detail, const QString& key) {
    auto* edit = child<QLineEdit>(detail, "Edit_ChaveNFE");
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, key);
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList ModuleHost::takeMessageTexts() {
    QStringList texts;
    // std::as_const keeps the range loop from detaching the shared list.
    for (const Message& m : std::as_const(messages))
        texts << m.text;
    messages.clear();
    return texts;
}

bool ModuleHost::clickAndRunIn(QWidget* from, const char* button, const QString& name,
                               const std::function<void(QWidget*)>& action) {
    bool shown = false;
    // The wait runs only from an event loop. shown is therefore true on return only when the
    // window appeared while click() ran, as inside the event loop of a modal window it opens.
    whenShown(name, [&](QWidget* w) {
        shown = true;
        // Focus moves (and the edits' exit handlers) need the window active,
        // which takes a moment on a busy machine.
        w->activateWindow();
        if (QTest::qWaitForWindowActive(w))
            action(w);
        else
            QTest::qFail(qPrintable(name + " did not become active"), __FILE__, __LINE__);
        // The action may already have closed the window, so B_Sair is clicked only when it is
        // still visible.
        if (w->isVisible())
            click(w, "B_Sair");
    });
    click(from, button);
    return shown;
}

void ModuleHost::cancelWaits() {
    // Timers that succeeded have already removed themselves through deleteLater, so only pending
    // waits are deleted.
    qDeleteAll(waits_.findChildren<QTimer*>());
}
