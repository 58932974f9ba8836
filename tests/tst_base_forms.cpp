// The base forms' keys: Enter as Tab, Enter in a plain data grid, Esc
// through the descendant's own Sair; and the settings file's guard.
#include "forms/TF_Single_Form5.h"
#include "module/ModuleSettings.h"
#include "platform/ui/DBGrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class Descendant : public forms::TF_Single_Form5 {
public:
    Descendant() {
        auto* content = new QWidget(this);
        auto* layout = new QVBoxLayout(content);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(memo)})
            layout->addWidget(w);
        model.setColumnCount(3);
        model.setRowCount(2);
        grid->setModel(&model);
        adoptContent(content);
    }
    void B_SairClick() override {
        ++sairCalls;
        TF_Single_Form5::B_SairClick();
    }
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    platform::ui::DBGrid* grid = new platform::ui::DBGrid;
    QPlainTextEdit* memo = new QPlainTextEdit;
    QStandardItemModel model;
    int sairCalls = 0;
};

} // namespace

class BaseFormsTest : public QObject {
    Q_OBJECT
private slots:
    void enterMovesToTheNextField();
    void enterInAPlainGridSelectsTheNextColumn();
    void enterInAMultiLineBoxStartsANewLine();
    void escLeavesThroughTheDescendantsSair();
    void settingsReadableByOthersAreRefused();
};

void BaseFormsTest::enterMovesToTheNextField() {
    Descendant form;
    form.show();
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    QCOMPARE(form.focusWidget(), form.second);
    QCOMPARE(form.first->text(), QString());
}

void BaseFormsTest::enterInAPlainGridSelectsTheNextColumn() {
    Descendant form;
    form.show();
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.model.index(1, 1));
    QTest::keyClick(form.grid, Qt::Key_Return);
    QCOMPARE(form.grid->currentIndex().column(), 2);
    QTest::keyClick(form.grid, Qt::Key_Return);
    QCOMPARE(form.grid->currentIndex().column(), 0); // from the last column back to the first
    QCOMPARE(form.grid->currentIndex().row(), 1);
    QCOMPARE(form.focusWidget(), form.grid);
}

void BaseFormsTest::enterInAMultiLineBoxStartsANewLine() {
    Descendant form;
    form.show();
    form.memo->setFocus();
    QTest::keyClicks(form.memo, QStringLiteral("a"));
    QTest::keyClick(form.memo, Qt::Key_Return);
    QCOMPARE(form.memo->toPlainText(), QStringLiteral("a\n"));
    QCOMPARE(form.focusWidget(), form.memo);
}

// A modal screen left with Esc ends with Cancel, through the descendant's B_SairClick.
void BaseFormsTest::escLeavesThroughTheDescendantsSair() {
    Descendant form;
    QTimer::singleShot(100, &form, [&] {
        form.second->setFocus();
        QTest::keyClick(form.second, Qt::Key_Escape);
    });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(form.sairCalls, 1);
}

void BaseFormsTest::settingsReadableByOthersAreRefused() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("conferencia.ini"));
    QFile ini(file);
    ini.open(QIODevice::WriteOnly);
    ini.write("[Database1]\nPassword=segredo\n");
    ini.close();
    qputenv("CONFERENCIA_SETTINGS", file.toUtf8());
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ModuleSettings open = ModuleSettings::load();
    QVERIFY(open.password.isEmpty());
    QVERIFY(open.problem.contains(QStringLiteral("chmod 600")));
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(ModuleSettings::load().password, QStringLiteral("segredo"));
    qunsetenv("CONFERENCIA_SETTINGS");
}

QTEST_MAIN(BaseFormsTest)
#include "tst_base_forms.moc"
