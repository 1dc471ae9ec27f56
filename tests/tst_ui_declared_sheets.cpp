// Every sheet and dialog model that declares its QML type (CANTEEN_SHEET, ui/sheet_type.h) names a
// type of the CanteenDesk module that loads as DialogService makes it, and no type is declared by
// two models: what openSheet<Result>(model) opens is there for every sheet, and a misspelt name
// fails here rather than when a cashier taps.

#include "view_test.h"

#include "ui/dialog_service.h"

#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QMetaClassInfo>
#include <QMetaObject>
#include <QMetaType>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

struct DeclaredSheet
{
    QString type;
    QString model;
};

// QMetaType(id) warns of every free id it is asked for, and the walk below asks for a few on
// purpose; any other message goes on to the handler that was in place.
QtMessageHandler g_previousHandler = nullptr;

void dropFreeIdWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("Trying to construct an instance of an invalid type")) && g_previousHandler)
        g_previousHandler(type, context, message);
}

// The classes among the process's registered meta-types that declare a sheet type themselves (a
// subclass's inherited declaration is its base's). Custom type ids are handed out in order, with
// a gap where a type was unregistered; a run of free ids ends them.
QList<DeclaredSheet> declaredSheets()
{
    g_previousHandler = qInstallMessageHandler(dropFreeIdWarnings);
    QSet<const QMetaObject *> seen;
    QList<DeclaredSheet> sheets;
    int free = 0;
    for (int id = QMetaType::User; free < 64; ++id) {
        const QMetaType metaType(id);
        if (!metaType.isValid()) {
            ++free;
            continue;
        }
        free = 0;
        const QMetaObject *meta = metaType.metaObject();
        if (!meta || seen.contains(meta))
            continue;
        seen.insert(meta);
        for (int i = meta->classInfoOffset(); i < meta->classInfoCount(); ++i) {
            if (qstrcmp(meta->classInfo(i).name(), "CanteenSheet") == 0)
                sheets.append({QString::fromUtf8(meta->classInfo(i).value()), QString::fromUtf8(meta->className())});
        }
    }
    qInstallMessageHandler(g_previousHandler);
    return sheets;
}

} // namespace

class DeclaredSheetsTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    std::unique_ptr<QQmlEngine> m_engine;
    QList<DeclaredSheet> m_sheets;

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        // Importing the module registers its C++ types, the sheet models among them.
        QQmlComponent module(m_engine.get());
        module.setData("import CanteenDesk\nimport QtQml\nQtObject {}\n",
                       QUrl(QStringLiteral("qrc:/declared-sheets/Import.qml")));
        QVERIFY2(module.isReady(), qPrintable(module.errorString()));
        m_sheets = declaredSheets();
        QVERIFY2(!m_sheets.isEmpty(), "no sheet model declares its type");
    }

    void eachTypeDeclaredOnce()
    {
        QHash<QString, QStringList> models;
        for (const DeclaredSheet &sheet : std::as_const(m_sheets))
            models[sheet.type].append(sheet.model);
        QStringList twice;
        for (auto it = models.cbegin(); it != models.cend(); ++it) {
            if (it.value().size() > 1)
                twice.append(it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", ")));
        }
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
    }

    void declaredTypeLoads_data()
    {
        QTest::addColumn<QString>("type");
        for (const DeclaredSheet &sheet : std::as_const(m_sheets))
            QTest::newRow(qPrintable(sheet.model)) << sheet.type;
    }

    // As DialogService makes a dialog: by its module and type name, so a type in any folder of the
    // module is found and a name that is none fails.
    void declaredTypeLoads()
    {
        QFETCH(QString, type);
        const std::optional<DialogService::TypeName> name = DialogService::parseType(type);
        QVERIFY2(name, qPrintable(type));
        QQmlComponent component(m_engine.get());
        component.setData(QStringLiteral("import %1\n%2 {}\n").arg(name->module, name->name).toUtf8(),
                          QUrl(QStringLiteral("qrc:/declared-sheets/%1.qml").arg(name->name)));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QVERIFY(component.errors().isEmpty());
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    DeclaredSheetsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_declared_sheets.moc"
