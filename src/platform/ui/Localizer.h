#pragma once

#include <QHash>
#include <QMessageBox>
#include <QString>

namespace platform::ui {

// The built-in texts of the module's grids and dialogs, replaced by those of
// a translation file when one is loaded and active. The file is an INI file
// whose first group "Languages" lists the languages in order (0=..., 1=...);
// each language has a group of its own with the texts by name:
//   GridNoData, GridFooterTotal, ButtonOK, ButtonCancel, ButtonYes, ButtonNo.
class Localizer {
public:
    static Localizer& instance();

    // Reads the file; returns false when it cannot be read.
    bool load(const QString& fileName);
    // Chooses a language by its index in the file.
    void selectLanguage(int index);
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    QString selectedLanguage() const { return language_; }

    QString text(const QString& name, const QString& builtIn) const;
    QString buttonText(QMessageBox::StandardButton button, const QString& builtIn) const;

private:
    QStringList languages_;
    QHash<QString, QHash<QString, QString>> texts_;
    QString language_;
    bool active_ = false;
};

} // namespace platform::ui
