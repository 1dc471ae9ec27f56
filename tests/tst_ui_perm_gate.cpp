// Role permissions: the checks, the refusal text and PermGate following the signed-in profile
// into a real QML binding.

#include "view_test.h"

#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "features/pos/panes/pane_support.h"
#include "manual_clock.h"
#include "ui/perm_gate.h"
#include "ui/refused_tap.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

namespace {

// Puts a handful of named profiles through the permission checks and compares the verdicts with
// fixed expectations. profileOf turns the kind named in a data row into an optional session, which
// goes straight to adminCan and gatedButton, or through a HeldProfileSource to PermGate. The
// expected refusals come from one template, so gate, button and snack bar are held to the same
// wording. One test changes the profile under a live QML binding; another follows a button's
// refusal into the snack bar's history.
std::optional<AdminSession> profileOf(const QString &kind)
{
    if (kind == QLatin1String("no profile"))
        return std::nullopt;
    AdminSession profile;
    profile.name = QStringLiteral("收银员");
    // The kind "no list" matches no branch and keeps permissions as a new AdminSession has it,
    // which the tables expect to be allowed, while an assigned empty list is refused. A misspelt
    // kind would end up here too and pass as "no list".
    if (kind == QLatin1String("empty list"))
        profile.permissions = QStringList();
    else if (kind == QLatin1String("report.read only"))
        profile.permissions = QStringList{QStringLiteral("report.read")};
    else if (kind == QLatin1String("super admin")) {
        // An empty list alone is refused, so only isSuperAdmin can let this profile through.
        profile.permissions = QStringList();
        profile.isSuperAdmin = true;
    }
    return profile;
}

// Spelt out in full rather than fetched from permissionLockReason, so a change of wording there
// fails the tests. arg puts the label in place of %1.
const QString refused = QStringLiteral("无权限：本账号角色缺少「%1」，请联系店主在角色权限里开通");

} // namespace

Q_DECLARE_METATYPE(std::optional<AdminSession>)

class PermGateTest : public QObject
{
    Q_OBJECT
private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reason"); // "" when allowed
        // The position here is the index into each key's allowed below, so a kind added or moved
        // needs the same change in every key's list.
        const QStringList kinds{QStringLiteral("no profile"), QStringLiteral("no list"), QStringLiteral("empty list"),
                                QStringLiteral("report.read only"), QStringLiteral("super admin")};
        // For each key: is it allowed by each kind, in the order above; and its refusal text.
        struct Key
        {
            QString key;
            QList<bool> allowed;
            QString label;
        };
        const QList<Key> keys{
            {QStringLiteral("report.read"), {true, true, false, true, true}, QStringLiteral("报表-查看")},
            {QStringLiteral("dish_order.read"), {true, true, false, false, true}, QStringLiteral("订单管理-查看")},
            {QStringLiteral("sub_shop.switch"), {true, true, false, false, true}, QStringLiteral("门店管理-切换门店")},
            // Compared exactly: another letter case is another key.
            {QStringLiteral("Report.Read"), {true, true, false, false, true}, QStringLiteral("Report.Read")},
            // Unknown keys are named raw.
            {QStringLiteral("kitchen.print"), {true, true, false, false, true}, QStringLiteral("kitchen.print")},
        };
        // Five keys by five kinds give 25 rows. For "empty list × report.read", i is 2, allowed[2]
        // is false and the reason is the template with 报表-查看; for "super admin" i is 4 and the
        // reason stays empty.
        for (const Key &key : keys)
            for (int i = 0; i < kinds.size(); ++i)
                QTest::addRow("%s × %s", qPrintable(kinds[i]), qPrintable(key.key))
                    << kinds[i] << key.key << (key.allowed[i] ? QString() : refused.arg(key.label));
    }
    void checks()
    {
        QFETCH(QString, profile);
        QFETCH(QString, key);
        QFETCH(QString, reason);

        QCOMPARE(adminCan(profileOf(profile), key), reason.isEmpty());
        // The lock reason takes no profile, so it is checked on allowed rows as well. Its label
        // comes from permissionLabel here; the labels written in the table are compared through
        // gate.reason() on the refused rows.
        QCOMPARE(permissionLockReason(key), refused.arg(permissionLabel(key)));

        HeldProfileSource source;
        source.setProfile(profileOf(profile));
        PermGate gate(&source, nullptr);
        gate.setPermission(key);
        QCOMPARE(gate.allowed(), reason.isEmpty());
        QCOMPARE(gate.reason(), reason);
    }

    // A binding on the gate's properties follows sign-in, a profile change and sign-out.
    void bindingsFollowTheProfile()
    {
        ViewTest::WarningCatcher warnings;
        HeldProfileSource source;
        // The engine makes the gate in the QML text with no source passed to it, so the current
        // source has to be set before create() runs.
        setCurrentProfileSource(&source);
        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import CanteenDesk
Button {
    PermGate { id: gate; permission: "report.read" }
    text: "日报"
    enabled: gate.allowed
    ToolTip.text: gate.reason
}
)",
                          QUrl(QStringLiteral("qrc:/view-test/Gated.qml")));
        std::unique_ptr<QObject> button(component.create());
        QVERIFY2(button, qPrintable(component.errorString()));

        QVERIFY(button->property("enabled").toBool());
        source.setProfile(profileOf(QStringLiteral("empty list")));
        QVERIFY(!button->property("enabled").toBool());
        auto *gate = button->findChild<PermGate *>();
        QVERIFY(gate);
        QCOMPARE(gate->reason(), refused.arg(QStringLiteral("报表-查看")));
        source.setProfile(profileOf(QStringLiteral("report.read only")));
        QVERIFY(button->property("enabled").toBool());
        QCOMPARE(gate->reason(), QString());
        source.setProfile(std::nullopt);
        QVERIFY(button->property("enabled").toBool());

        // The source is a local, so it is withdrawn as the current one before it goes. The button
        // is destroyed before the warnings are taken, so that those from its teardown also fail
        // the test.
        setCurrentProfileSource(nullptr);
        button.reset();
        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // A tap on a pane button says its right's refusal only while the account lacks the right,
    // whatever else holds the button back; one without the right says nothing else.
    void refusedTapSaysWhy_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("flag"); // the button's own condition (not busy, something to do)
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("said"); // "" nothing
        const QString update = refused.arg(QStringLiteral("订单管理-编辑"));
        QTest::newRow("allowed and enabled") << "no list" << true << true << "";
        QTest::newRow("allowed, held back otherwise") << "no list" << false << false << "";
        QTest::newRow("without the right") << "report.read only" << true << false << update;
        QTest::newRow("without the right, held back otherwise") << "empty list" << false << false << update;
    }
    void refusedTapSaysWhy()
    {
        QFETCH(QString, profile);
        QFETCH(bool, flag);
        QFETCH(bool, enabled);
        QFETCH(QString, said);
        const QString key = QStringLiteral("dish_order.update");
        const PaneButton button =
            gatedButton(QStringLiteral("confirm"), QStringLiteral("下单送厨"), flag, gateOf(profileOf(profile), key));
        QCOMPARE(button.enabled, enabled);
        QCOMPARE(button.refusal, said);

        ManualClock clock;
        SnackBarService bar(&clock, nullptr);
        RefusedTap refusedTap(&bar);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // spec starts as an empty map, so the item stays disabled until the button's map is set
        // below and the binding runs again.
        component.setData("import QtQuick\nItem { property var spec: ({}); enabled: spec.enabled === true }",
                          QUrl(QStringLiteral("qrc:/view-test/Control.qml")));
        std::unique_ptr<QObject> made(component.create());
        auto *control = qobject_cast<QQuickItem *>(made.get());
        QVERIFY2(control, qPrintable(component.errorString()));
        control->setProperty("spec", button.toMap());
        QCOMPARE(control->isEnabled(), enabled);

        // tap reports that there is a refusal, not that a new message was added: the second tap
        // below returns true as well, though the history stays at one.
        QCOMPARE(refusedTap.tap(control), !said.isEmpty());
        QCOMPARE(bar.history(), said.isEmpty() ? QStringList() : QStringList{said});
        // Tapped again while it shows: said once. Once it has gone, a tap says it again.
        QCOMPARE(refusedTap.tap(control), !said.isEmpty());
        QCOMPARE(bar.history().size(), said.isEmpty() ? 0 : 1);
        // The clock moves only by hand, so the message is still up for the second tap however slow
        // the run is. Moving on by exactly the default duration must be enough to hide it.
        clock.advance(SnackBarService::defaultDuration.count());
        QVERIFY(!bar.showing());
        refusedTap.tap(control);
        QCOMPARE(bar.history().size(), said.isEmpty() ? 0 : 2);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    PermGateTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_perm_gate.moc"
