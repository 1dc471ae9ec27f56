// Members and marketing end to end: canteen-devserver, the real window offscreen, taps on the items
// themselves. A member is attached to a table's order from the picker and removed again; a card is
// issued with the code the dev back-end writes to its log; a coupon is granted to two members; a
// flash sale is created, edited, switched off and on again; the points records of one member are
// browsed. Each result is read back from the dev back-end. Pictures of the states on the way are
// written when CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "data/repositories/auth_repository.h"
#include "data/repositories/consumption_card_repository.h"
#include "data/repositories/seckill_event_repository.h"
#include "features/members/member_picker_model.h"
#include "state/point_records_notifier.h"
#include "state/pos_notifier.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using ViewTest::AppHarness;

namespace {
const QString kTable = QStringLiteral("table-card-101");
} // namespace

#define CHECKED(step)                                                                                                  \
    do {                                                                                                               \
        step;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class MembersEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    DevServerProcess m_server;
    std::unique_ptr<AppHarness> m_app;
    std::unique_ptr<DevTerminal> m_reader;

    QQuickWindow *window() const override { return m_app->window(); }

    void signIn()
    {
        const QJsonObject who = m_server.seed().value("accounts").toArray().first().toObject();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("loginPage"), 20000);
        typeAccount(who);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!posProvider()->booting() && !posProvider()->busy(), 20000);
        // A reader of the back-end's own records, signed in as the same cashier.
        m_reader = std::make_unique<DevTerminal>(m_server.baseUrl());
        m_reader->signIn(who);
    }
    // The snack bar runs on the harness's still clock, and the member sheets' notices queue: the
    // ones before are put away as their time running out would, so the next one shows at once.
    void letTheNoticesGo()
    {
        while (SnackBarService::instance()->showing())
            SnackBarService::instance()->hide();
    }
    // The picker's search pause runs on the same still clock: its time is up.
    void searchNow(const QString &text)
    {
        auto *model = openPicker();
        QVERIFY(model);
        ViewTest::typeText(window(), text);
        QVERIFY(model->pausing());
        model->tick();
    }
    MemberPickerModel *openPicker()
    {
        const QList<DialogRequest *> open = DialogService::instance()->openRequests();
        for (auto it = open.crbegin(); it != open.crend(); ++it)
            if (auto *m = qobject_cast<MemberPickerModel *>((*it)->properties().value("model").value<QObject *>()))
                return m;
        return nullptr;
    }
    QJsonArray list(const QString &path)
    {
        const ApiList answer = QCoro::waitFor(m_reader->api.getList(path));
        return answer.data;
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }
    void cleanupTestCase()
    {
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void membersAndMarketingByTaps()
    {
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        CHECKED(signIn());
        PosNotifier *pos = posProvider();

        // ---- A member on a table's order, and off again ----
        CHECKED(tap(kTable));
        CHECKED(tap("tableOrderConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order && !pos->busy(), 20000);
        const qint64 orderId = pos->state().order->id;
        CHECKED(tap("attachMember"));
        QVERIFY(waitFor("memberRow_0"));
        CHECKED(searchNow("13800138001"));
        QTRY_VERIFY_WITH_TIMEOUT(openPicker() && openPicker()->rowCount() == 1 && !pos->state().searchingMembers,
                                 kStepMs);
        CHECKED(shoot("e2e-member-picker"));
        CHECKED(tap("memberRow_0"));
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order && pos->state().order->member, kStepMs);
        QTRY_VERIFY(waitFor("detachMember"));
        CHECKED(shoot("e2e-member-attached"));
        {
            const DishOrder order = QCoro::waitFor(m_reader->catalogue.order(orderId));
            QVERIFY(order.member);
            QCOMPARE(order.member->phone, QStringLiteral("13800138001"));
        }
        CHECKED(tap("detachMember"));
        CHECKED(tap("confirmAccept"));
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order && !pos->state().order->member, kStepMs);
        QVERIFY(!QCoro::waitFor(m_reader->catalogue.order(orderId)).member);

        // ---- The hub ----
        CHECKED(tap("memberButton"));
        QVERIFY(waitFor("hubTile_cardIssue"));
        CHECKED(checkAccessible());
        CHECKED(shoot("e2e-member-hub"));

        // ---- A card, with the code the back-end sent ----
        CHECKED(tap("hubTile_cardIssue"));
        QVERIFY(waitFor("cardTile_0"));
        // An old account the back-end cannot issue a card to is refused at once.
        ViewTest::click(waitFor("cardIssuePhone"));
        ViewTest::typeText(window(), "13700137008");
        letTheNoticesGo();
        CHECKED(tap("cardIssueQuery"));
        QTRY_COMPARE_WITH_TIMEOUT(SnackBarService::instance()->text(),
                                  QStringLiteral("该会员缺少开卡标识，请让后台核对资料"), kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(textOf("cardIssuePhone"), QString(), kStepMs);
        QVERIFY(waitFor("cardTile_0"));
        ViewTest::click(waitFor("cardIssuePhone"));
        ViewTest::typeText(window(), "13800138001");
        CHECKED(tap("cardIssueQuery"));
        QVERIFY(waitFor("cardIssueMemberChip"));
        // The lunch times card (the second product): ten uses.
        CHECKED(tap("cardTile_1"));
        ViewTest::click(waitFor("cardIssueQuantity"));
        ViewTest::typeText(window(), "10");
        CHECKED(tap("cardIssueSend"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("cardIssueSend"), QStringLiteral("重新发送"), kStepMs);
        QString code;
        QTRY_VERIFY_WITH_TIMEOUT(!(code = m_server.lastLogLine("开卡验证码").section(u' ', -1)).isEmpty(), kStepMs);
        ViewTest::click(item("cardIssueCode"));
        ViewTest::typeText(window(), code);
        CHECKED(shoot("e2e-card-issue"));
        letTheNoticesGo();
        CHECKED(tap("sheetConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("cardIssueCode"), kStepMs);
        QVERIFY(SnackBarService::instance()->history().last().startsWith("已为「张伟」开通「"));
        {
            const CardQueryResult holder = QCoro::waitFor(m_reader->features.searchCardUsers("13800138001"));
            QVERIFY(holder.cards.size() >= 3);
        }
        QVERIFY(waitFor("hubTile_couponGrant"));

        // ---- A coupon to two members ----
        CHECKED(tap("hubTile_couponGrant"));
        QVERIFY(waitFor("couponTemplate_0"));
        CHECKED(tap("couponTemplate_0"));
        CHECKED(tap("couponPickMembers"));
        QVERIFY(waitFor("memberRow_1"));
        CHECKED(tap("memberRow_0"));
        CHECKED(tap("memberRow_1"));
        QCOMPARE(textOf("memberPickerConfirm"), QStringLiteral("确认 2 人"));
        CHECKED(tap("memberPickerConfirm"));
        QVERIFY(waitFor("couponMemberChip_1"));
        QCOMPARE(textOf("sheetConfirm"), QStringLiteral("发放给 2 人"));
        CHECKED(shoot("e2e-coupon-grant"));
        const qint64 sentBefore = list("/api/merchant/canteen/v1/coupon_templates").at(0)["sent_count"].toInteger();
        CHECKED(tap("sheetConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("couponTemplate_0"), kStepMs);
        QCOMPARE(list("/api/merchant/canteen/v1/coupon_templates").at(0)["sent_count"].toInteger(), sentBefore + 2);

        // ---- A flash sale: created, edited, off and on again ----
        CHECKED(tap("hubTile_seckill"));
        QVERIFY(waitFor("seckillEvent_0"));
        const int before = item("seckillEvents")->property("count").toInt();
        CHECKED(tap("sheetConfirm")); // 新建活动
        QVERIFY(waitFor("seckillDish_0"));
        CHECKED(tap("seckillDish_0"));
        ViewTest::click(item("seckillPrice"));
        ViewTest::typeText(window(), "1");
        ViewTest::click(item("seckillStock"));
        ViewTest::typeText(window(), "20");
        ViewTest::click(item("seckillLimit"));
        ViewTest::typeText(window(), "2");
        CHECKED(tap("seckillEndTime"));
        QVERIFY(waitFor("dateGrid"));
        CHECKED(shoot("e2e-seckill-date"));
        CHECKED(tap("dateConfirm"));
        QVERIFY(waitFor("timePickerHours"));
        item("timePickerHours")->setProperty("currentIndex", 23);
        item("timePickerMinutes")->setProperty("currentIndex", 59);
        CHECKED(tap("timePickerConfirm"));
        CHECKED(shoot("e2e-seckill-editor"));
        CHECKED(tap("sheetConfirm")); // 保存
        QTRY_COMPARE_WITH_TIMEOUT(item("seckillEvents") ? item("seckillEvents")->property("count").toInt() : -1,
                                  before + 1, kStepMs);
        QJsonObject created = list("/api/merchant/canteen/v1/seckill_events").at(0).toObject();
        QCOMPARE(created["stock"].toInt(), 20);
        QVERIFY(created["end_time"].toString().endsWith("23:59:00"));

        CHECKED(tap("seckillEdit_0"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("seckillStock"), QStringLiteral("20"), kStepMs);
        ViewTest::click(item("seckillStock"));
        QTest::keyClick(window(), Qt::Key_Backspace);
        QTest::keyClick(window(), Qt::Key_Backspace);
        ViewTest::typeText(window(), "30");
        CHECKED(tap("sheetConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(waitFor("seckillEvent_0")
                                     && list("/api/merchant/canteen/v1/seckill_events").at(0)["stock"].toInt() == 30,
                                 kStepMs);
        CHECKED(tap("seckillToggle_0"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("seckillToggle_0"), QStringLiteral("启用"), kStepMs);
        QCOMPARE(list("/api/merchant/canteen/v1/seckill_events").at(0)["status"].toString(),
                 QStringLiteral("disabled"));
        CHECKED(shoot("e2e-seckill-disabled"));
        CHECKED(tap("seckillToggle_0"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("seckillToggle_0"), QStringLiteral("停用"), kStepMs);
        QVERIFY(list("/api/merchant/canteen/v1/seckill_events").at(0)["status"].toString() != "disabled");
        CHECKED(tap("sheetCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("seckillEvents"), kStepMs);

        // ---- Points records of one member ----
        CHECKED(tap("hubTile_pointRecords"));
        QVERIFY(waitFor("pointsRecords"));
        QTRY_COMPARE_WITH_TIMEOUT(item("pointsRecords")->property("count").toInt(), 20, kStepMs);
        CHECKED(tap("pointsPickMember"));
        QVERIFY(waitFor("memberRow_0"));
        CHECKED(searchNow("13800138001"));
        QTRY_VERIFY_WITH_TIMEOUT(openPicker() && openPicker()->rowCount() == 1 && !pos->state().searchingMembers,
                                 kStepMs);
        CHECKED(tap("memberRow_0"));
        QTRY_VERIFY_WITH_TIMEOUT(textOf("sheetTrailing").startsWith("张伟 · "), kStepMs);
        {
            // The sheet lists that member's records only, as the back-end keeps them.
            const PointRecordsState &shown = pointRecordsProvider()->state();
            QVERIFY(shown.member && shown.member->phone == QStringLiteral("13800138001"));
            const PointRecordPage theirs =
                QCoro::waitFor(m_reader->features.dishPointRecords(shown.member->id, QString(), 1));
            QVERIFY(theirs.total > 0 && theirs.total < 20);
            QVERIFY(waitFor("pointsRecords"));
            QTRY_COMPARE_WITH_TIMEOUT(item("pointsRecords")->property("count").toInt(), int(theirs.total), kStepMs);
        }
        CHECKED(shoot("e2e-point-records-member"));
        CHECKED(tap("sheetConfirm")); // 完成
        QTRY_VERIFY_WITH_TIMEOUT(!item("pointsRecords"), kStepMs);
        CHECKED(tap("sheetConfirm")); // 关闭 the hub
        QTRY_VERIFY_WITH_TIMEOUT(DialogService::instance()->openRequests().isEmpty(), kStepMs);
        // The dev back-end knew every request the screens sent on the way.
        const QString unknown = m_server.lastLogLine(QStringLiteral(" -> 404"));
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown));
    }
};

QTEST_MAIN(MembersEndToEnd)
#include "tst_ui_members_e2e.moc"
