#pragma once

#include <QObject>
#include <QStringList>

// The multilingual text dispatcher: the interface languages, numbered from 1,
// and the active one; components that show texts follow activeLanguageChanged.
class LanguageDispatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(int activeLanguage READ activeLanguage)
public:
    using QObject::QObject;

    QStringList languages{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    int activeLanguage() const { return active_; }
    void setActiveLanguage(int language);

signals:
    void activeLanguageChanged(int language);

private:
    int active_ = 1;
};
