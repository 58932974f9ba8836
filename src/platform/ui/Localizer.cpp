#include "platform/ui/Localizer.h"

#include <QFileInfo>
#include <QSettings>

namespace platform::ui {

Localizer& Localizer::instance() {
    static Localizer localizer;
    return localizer;
}

bool Localizer::load(const QString& fileName) {
    if (!QFileInfo(fileName).isReadable())
        return false;
    QSettings file(fileName, QSettings::IniFormat);
    languages_.clear();
    texts_.clear();
    file.beginGroup(QStringLiteral("Languages"));
    QStringList indexes = file.childKeys();
    std::sort(indexes.begin(), indexes.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (const QString& index : indexes)
        languages_ << file.value(index).toString();
    file.endGroup();
    for (const QString& language : languages_) {
        file.beginGroup(language);
        for (const QString& key : file.childKeys())
            texts_[language].insert(key, file.value(key).toString());
        file.endGroup();
    }
    return true;
}

void Localizer::selectLanguage(int index) {
    language_ = languages_.value(index);
}

QString Localizer::text(const QString& name, const QString& builtIn) const {
    if (!active_)
        return builtIn;
    return texts_.value(language_).value(name, builtIn);
}

QString Localizer::buttonText(QMessageBox::StandardButton button, const QString& builtIn) const {
    switch (button) {
    case QMessageBox::Ok:
        return text(QStringLiteral("ButtonOK"), builtIn);
    case QMessageBox::Cancel:
        return text(QStringLiteral("ButtonCancel"), builtIn);
    case QMessageBox::Yes:
        return text(QStringLiteral("ButtonYes"), builtIn);
    case QMessageBox::No:
        return text(QStringLiteral("ButtonNo"), builtIn);
    default:
        return builtIn;
    }
}

} // namespace platform::ui
