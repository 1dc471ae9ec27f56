/*
 * Drives the view models behind the member picker, card issue, coupon grant, flash sale and points
 * sheets against a fake backend and a hand-advanced clock. A test queues answers by method and
 * path, calls the sheet as its view would, then checks texts, enabled flags, row signals and the
 * requests sent. An answer has to be queued before the call that triggers its request. Two kinds
 * of time are in play: rig.clock moves pauses and messages, while qWait and QTRY_COMPARE let real
 * time pass so requests can travel.
 */
#include "data/repositories/consumption_card_repository.h"
#include "data/repositories/seckill_event_repository.h"
#include "features/members/card_issue_sheet_model.h"
#include "features/members/coupon_grant_sheet_model.h"
#include "features/members/member_picker_model.h"
#include "features/members/point_records_sheet_model.h"
#include "features/members/seckill_sheet_model.h"
#include "ui/snack_bar_service.h"

#include "pos_rig.h"
#include "row_signal_log.h"

#include <QAbstractItemModelTester>

using namespace std::chrono_literals;

namespace {

// The opening list and the searches share this path; a search differs only by its search_key query
// value.
const QString kMembers = PosPaths::base + QStringLiteral("/user_weixins");
const QString kHolders = PosPaths::base + QStringLiteral("/dish_orders/search_card_users");

// A member as the backend sends it, for queued answers. The level is fixed because the tests using
// it don't check levels.
QJsonObject memberJson(qint64 id, const QString &name, const QString &phone = QStringLiteral("13800138001"))
{
    return {{"id", id}, {"real_name", name}, {"phone", phone}, {"dish_member_level_name", "金卡会员"}};
}

// A member as the app holds it, built without JSON, so a picker or sheet can be given members that
// no answer contains.
CanteenMember member(qint64 id, const QString &name, const QString &phone = QString(), const QString &level = {})
{
    CanteenMember m;
    m.id = id;
    m.displayName = name;
    m.phone = phone;
    m.levelName = level;
    return m;
}

// Reduces a selection to its names, so a comparison checks order and content at once and a failure
// prints readably.
QStringList names(const QList<CanteenMember> &members)
{
    QStringList out;
    for (const CanteenMember &m : members)
        out << m.displayName;
    return out;
}

} // namespace

class MembersSheetsTest : public QObject
{
    Q_OBJECT
private slots:
    // ---- Member pickers -------------------------------------------------------------------

    // Keystrokes under 320 ms apart send one search with the last text; with 320 ms after each,
    // each sends its own. Opening sends the empty search; closing stops a pending one.
    void searchPause_data()
    {
        // The two gaps sit on either side of the limit. At 319 ms each key restarts the pause
        // before it ends, and the extra 320 ms after the loop sends the last text. At 320 ms the
        // pause has just run out, so the limit itself counts as a pause and the extra wait adds
        // nothing.
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("typed quickly") << 319 << QStringList{"", "138"};
        QTest::newRow("paused after each key") << 320 << QStringList{"", "1", "13", "138"};
    }
    void searchPause()
    {
        QFETCH(int, gapMs);
        QFETCH(QStringList, sent);
        PosRig rig;
        rig.started();
        // A default answer serves any number of searches, so the test need not know beforehand how
        // many will come.
        rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{memberJson(501, "张伟")}));
        MemberPickerModel picker(rig.pos.get(), false, {}, &rig.clock);
        // The tester watches the model for the rest of the test and fails it if row counts,
        // indexes or signals contradict each other.
        QAbstractItemModelTester tester(&picker);
        picker.opened();
        // The opening search goes out without a pause: the clock has not been moved yet.
        QVERIFY(rig.backend.waitForRequests(1));
        for (const QString text : {"1", "13", "138"}) {
            picker.setText(text);
            rig.clock.advance(gapMs);
        }
        rig.clock.advance(320);
        QVERIFY(rig.backend.waitForRequests(sent.size()));
        // waitForRequests returns once the expected number is reached. The extra real time lets a
        // surplus request arrive, so that the comparison below can catch it.
        QTest::qWait(50);
        // Searches that overlap travel on connections of their own and may arrive in either order.
        QStringList keys;
        // The opening search carries no key, and queryValue gives an empty string for it, which
        // matches the "" in the table.
        for (const FakeRequest &r : rig.backend.requests())
            keys << r.queryValue("search_key");
        keys.sort();
        sent.sort();
        QCOMPARE(keys, sent);

        // Clearing the field searches all members; a pending pause dies with close().
        picker.setText("");
        rig.clock.advance(320);
        QVERIFY(rig.backend.waitForRequests(sent.size() + 1));
        picker.setText("9");
        picker.close();
        rig.clock.advance(1000);
        QTest::qWait(50);
        // The count has grown by one, from clearing the field. The "9" typed before close() was
        // not sent, although the clock went well past the pause.
        QCOMPARE(rig.backend.requests().size(), sent.size() + 1);
        // A search for all members leaves the key out of the query instead of sending it empty.
        QVERIFY(!rig.backend.last().rawQuery.contains("search_key"));
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("subtitle");
        // The avatar is the first character of the name.
        QTest::newRow("full") << "张伟"
                              << "13800138001"
                              << "金卡"
                              << "张"
                              << "13800138001 · 金卡";
        // The avatar falls back to a question mark and not to a digit of the phone. A missing
        // level is spelled out as having no card.
        QTest::newRow("no name, no level") << ""
                                           << "13800138004"
                                           << ""
                                           << "?"
                                           << "13800138004 · 未开卡";
        // Without a phone the separator goes too, so the subtitle does not start with a dot.
        QTest::newRow("no phone") << "小王"
                                  << ""
                                  << "银卡"
                                  << "小"
                                  << "银卡";
    }
    void rowTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, level);
        QFETCH(QString, avatar);
        QFETCH(QString, subtitle);
        const CanteenMember m = member(1, name, phone, level);
        QCOMPARE(MemberPickerModel::avatarOf(m), avatar);
        QCOMPARE(MemberPickerModel::subtitleOf(m), subtitle);
    }

    // Preselected members first in their order, then members in tick order; a re-tick moves to the
    // end; members the search does not return stay selected and counted.
    void multiPickerOrder()
    {
        PosRig rig;
        rig.started();
        rig.backend.enqueue(
            "GET", kMembers,
            FakeAnswer::ok(QJsonArray{memberJson(501, "张伟"), memberJson(502, "小王"), memberJson(503, "李娜")}));
        // 赵磊 (507) is in none of the answers below, which shows that the selection does not depend
        // on the loaded rows.
        MemberPickerModel picker(rig.pos.get(), true, {member(507, "赵磊"), member(501, "张伟")}, &rig.clock);
        QAbstractItemModelTester tester(&picker);
        // The count is right before any row has loaded, since it comes from the selection.
        QCOMPARE(picker.selectedText(), "已选 2 人");
        QCOMPARE(picker.confirmText(), "确认 2 人");
        picker.opened();
        QTRY_COMPARE(picker.rowCount(), 3);
        QVERIFY(picker.data(picker.index(0), MemberPickerModel::CheckedRole).toBool());
        QVERIFY(!picker.data(picker.index(1), MemberPickerModel::CheckedRole).toBool());

        // The log is attached after the first load, so it holds the tick changes and not the
        // insertion of the rows.
        RowSignalLog log(&picker);
        picker.toggle(2); // 李娜
        picker.toggle(0); // 张伟 off
        picker.toggle(1); // 小王
        picker.toggle(0); // 张伟 on again: last
        // Traced by id: 507, 501 at the start; 503 is added; 501 leaves; 502 is added; 501 returns
        // at the end, giving 507, 503, 502, 501.
        QCOMPARE(names(picker.selection()), (QStringList{"赵磊", "李娜", "小王", "张伟"}));
        QCOMPARE(picker.selectedText(), "已选 4 人");
        QCOMPARE(log.entries,
                 (QStringList{"change 2-2 ticked", "change 0-0 ticked", "change 1-1 ticked", "change 0-0 ticked"}));

        // The next search's rows: a member found again keeps its row and its tick.
        log.entries.clear();
        rig.backend.enqueue("GET", kMembers,
                            FakeAnswer::ok(QJsonArray{memberJson(503, "李娜"), memberJson(504, "周洁")}));
        picker.setText("李");
        rig.clock.advance(320);
        QTRY_COMPARE(picker.rowCount(), 2);
        // The rows go from 501, 502, 503 to 503, 504. The first two are removed, 503 moves up to
        // row 0 without being reinserted, and 504 is inserted at row 1. A full reset would lose
        // the view's scroll position.
        QCOMPARE(log.entries, (QStringList{"remove 0-1", "insert 1-1"}));
        QVERIFY(picker.data(picker.index(0), MemberPickerModel::CheckedRole).toBool());
        QVERIFY(!picker.data(picker.index(1), MemberPickerModel::CheckedRole).toBool());

        // With nothing preselected a multi picker cannot be confirmed, and its button text asks
        // for members instead of counting them.
        MemberPickerModel none(rig.pos.get(), true, {}, &rig.clock);
        QVERIFY(!none.canConfirm());
        QCOMPARE(none.confirmText(), "请选择会员");
        QCOMPARE(none.title(), "选择会员");
        QCOMPARE(MemberPickerModel(rig.pos.get(), false, {}, &rig.clock).title(), "挂会员");
    }

    // ---- Card issue sheet ------------------------------------------------------------------

    void cardIssueLabels()
    {
        // The objects are declared in order of use: the sheet points to the holder and bar, the
        // holder to the repositories, and those to the rig's client. Destruction runs in reverse,
        // so no pointer outlives its target.
        RepositoryRig rig;
        ConsumptionCardRepository cards(&rig.client);
        CanteenFeatureRepository features(&rig.client);
        CardIssueNotifier holder(&cards, &features);
        SnackBarService bar(&rig.clock, nullptr);
        CardIssueSheetModel sheet(&holder, &bar);
        QAbstractItemModelTester tester(&sheet);

        // One card of each kind: row 0 counts uses, row 1 holds money and row 2 runs for 30 days.
        // The picks below refer to these rows.
        rig.backend.enqueue(
            "GET", "/api/merchant/consumption_card/v1/cards",
            FakeAnswer::ok(QJsonArray{
                QJsonObject{{"id", 61}, {"name", "午餐次卡"}, {"card_type", "times"}},
                QJsonObject{{"id", 62}, {"name", "储值卡"}, {"card_type", "amount"}},
                QJsonObject{{"id", 63}, {"name", "月卡"}, {"card_type", "duration"}, {"duration_days", 30}},
            }));
        sheet.opened();
        QTRY_COMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.badge(), "未选择会员");
        // Until a card is picked there is no quantity to ask for, and the note says what to do
        // first.
        QCOMPARE(sheet.quantityMode(), "none");
        QCOMPARE(sheet.quantityNote(), "请先选择要开通的卡券");
        QVERIFY(!sheet.sendEnabled());
        QVERIFY(!sheet.confirmEnabled());
        QCOMPARE(sheet.sendText(), "发验证码");

        // The holder comes back with an empty name, so the chip shows the phone in the name's
        // place and then again as the phone.
        rig.backend.enqueue("GET", kHolders,
                            FakeAnswer::ok(QJsonObject{{"user_id", 9}, {"user_name", ""}, {"phone", "13800138001"}}));
        sheet.setPhoneText("13800138001");
        finish(sheet.runQuery(sheet.phoneText()));
        QVERIFY(sheet.hasMember());
        QCOMPARE(sheet.memberChip(), "13800138001 · 13800138001");
        QVERIFY(sheet.sendEnabled());

        RowSignalLog log(&sheet);
        // A duration card takes its extension from its own 30 days and needs no quantity.
        sheet.pick(2);
        QCOMPARE(sheet.quantityMode(), "duration");
        QCOMPARE(sheet.quantityNote(), "时长卡按 30 天延长有效期，无需填写数量");
        QVERIFY(sheet.data(sheet.index(2), CardIssueSheetModel::PickedRole).toBool());
        sheet.pick(0);
        QCOMPARE(sheet.quantityMode(), "times");
        QCOMPARE(sheet.quantityLabel(), "充值次数");
        // The second pick signals two rows, the new one first and then the old one. Without the
        // second signal the view would keep showing both as picked.
        QCOMPARE(log.entries, (QStringList{"change 2-2 picked", "change 0-0 picked", "change 2-2 picked"}));

        rig.backend.enqueue("POST", "/api/merchant/common/v1/verification_codes", FakeAnswer::ok());
        QVERIFY(finish(holder.sendVcode()));
        // Once a code has been sent the button offers to send it again.
        QCOMPARE(sheet.sendText(), "重新发送");
        QCOMPARE(bar.text(), "验证码已发送至 13800138001");
        // The sheet has passed the message on to the bar and the holder no longer holds it, so it
        // cannot be shown twice.
        QVERIFY(!holder.state().toast);

        // A quantity the card cannot take leaves confirm enabled and is refused when confirmed, with
        // what is wrong: uses whole and above 0, amounts finite and above 0; nothing is sent.
        sheet.setCodeText("123456");
        // Counting signals catches each refusal, even when the same text comes several times in a
        // row and has already been cleared from the holder's state.
        QSignalSpy toasts(&holder, &CardIssueNotifier::toastRaised);
        const QString uses = QStringLiteral("请输入大于 0 的充值次数");
        const QString yuan = QStringLiteral("请输入大于 0 的充值金额（元）");
        // "2.5" is tried for uses alone, since an amount may have a fraction. "nan" and "1e999"
        // are there because number parsing can yield a non-number or an infinity, which a plain
        // check for above 0 would not fully catch.
        const QList<std::tuple<int, QString, QString>> rows{
            {0, "", uses},  {0, "0", uses},  {0, "2.5", uses}, {0, "-1", uses},  {0, "abc", uses},   {1, "", yuan},
            {1, "0", yuan}, {1, "-3", yuan}, {1, "abc", yuan}, {1, "nan", yuan}, {1, "1e999", yuan},
        };
        // Compared again after the loop: an equal count proves that no refusal reached the
        // backend.
        const qsizetype sent = rig.backend.requests().size();
        for (const auto &[row, text, refusal] : rows) {
            sheet.pick(row);
            sheet.setQuantityText(text);
            const QString name = QStringLiteral("%1 %2").arg(row).arg(text);
            QVERIFY2(sheet.confirmEnabled(), qPrintable(name));
            toasts.clear();
            finish(sheet.runSubmit());
            QVERIFY2(toasts.size() == 1 && toasts.at(0).at(0).toString() == refusal, qPrintable(name));
        }
        QCOMPARE(rig.backend.requests().size(), sent);
    }

    // A holder without a usable user id is refused on the spot: a fresh holder and product list,
    // an empty phone field and the message.
    void cardIssueHolderWithoutUserId()
    {
        RepositoryRig rig;
        ConsumptionCardRepository cards(&rig.client);
        CanteenFeatureRepository features(&rig.client);
        CardIssueNotifier holder(&cards, &features);
        SnackBarService bar(&rig.clock, nullptr);
        CardIssueSheetModel sheet(&holder, &bar);
        // The answer itself succeeds and has a name; the user id of 0 alone makes the holder
        // unusable.
        rig.backend.enqueue("GET", kHolders, FakeAnswer::ok(QJsonObject{{"user_id", 0}, {"user_name", "无标识"}}));
        // The sheet is not opened in this test, so a request for the product list can come only
        // from the reset after the refusal.
        rig.backend.enqueue("GET", "/api/merchant/consumption_card/v1/cards", FakeAnswer::ok(QJsonArray{}));
        sheet.setPhoneText("13800138009");
        finish(sheet.runQuery(sheet.phoneText()));
        QVERIFY(!holder.state().member);
        QCOMPARE(sheet.phoneText(), QString());
        QCOMPARE(bar.text(), "该会员缺少开卡标识，请让后台核对资料");
        // Two requests are expected: the holder lookup, then the reloaded product list.
        QVERIFY(rig.backend.waitForRequests(2));
        QCOMPARE(rig.backend.last().path, "/api/merchant/consumption_card/v1/cards");
    }

    // ---- Coupon grant ----------------------------------------------------------------------

    void couponRows_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("validDays");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("available") << "enabled" << 500 << 120 << 30 << true
                                   << "满 50 元 减 10 元 · 已发 120 / 500 张 · 领后 30 天有效";
        // Being switched off adds its reason at the end and leaves the other parts as they were.
        QTest::newRow("switched off") << "disabled" << 500 << 120 << 30 << false
                                      << "满 50 元 减 10 元 · 已发 120 / 500 张 · 领后 30 天有效 · 已停用";
        QTest::newRow("none left") << "enabled" << 200 << 200 << 7 << false
                                   << "满 50 元 减 10 元 · 已发 200 / 200 张 · 领后 7 天有效 · 已发完";
        // 60 sent of 50 counts as none left, and that reason replaces the one for being switched
        // off instead of joining it.
        QTest::newRow("both: none left wins")
            << "disabled" << 50 << 60 << 7 << false << "满 50 元 减 10 元 · 已发 60 / 50 张 · 领后 7 天有效 · 已发完";
        QTest::newRow("unlimited") << "enabled" << 0 << 36 << 15 << true
                                   << "满 50 元 减 10 元 · 不限量 · 已发 36 张 · 领后 15 天有效";
        // Zero validity days drops that part of the subtitle along with its separator.
        QTest::newRow("no validity days") << "enabled" << 10 << 1 << 0 << true << "满 50 元 减 10 元 · 已发 1 / 10 张";
    }
    void couponRows()
    {
        QFETCH(QString, status);
        QFETCH(int, total);
        QFETCH(int, sent);
        QFETCH(int, validDays);
        QFETCH(bool, available);
        QFETCH(QString, subtitle);
        // Going through fromJson ties the rows to the same reading of status and counts that
        // loaded templates get.
        const CouponTemplate tpl = CouponTemplate::fromJson(QJsonObject{{"id", 801},
                                                                        {"name", ""},
                                                                        {"threshold", 50},
                                                                        {"reduce_amount", 10},
                                                                        {"total_qty", total},
                                                                        {"sent_count", sent},
                                                                        {"valid_days", validDays},
                                                                        {"status", status}});
        QCOMPARE(CouponGrantSheetModel::available(tpl), available);
        QCOMPARE(CouponGrantSheetModel::rowSubtitle(tpl), subtitle);
        // The template's name is empty, so the title falls back to the general word for a coupon.
        QCOMPARE(CouponGrantSheetModel::rowTitle(tpl), "优惠券");
    }

    // Only an available row can be chosen; confirm needs a template and members and an idle
    // workbench; a chip removes every member with its id; a grant closes the sheet.
    void couponGrant()
    {
        PosRig rig;
        rig.started();
        const QString templates = PosPaths::base + "/coupon_templates";
        // Row 0 has sent 2 of 2 and cannot be chosen. Row 1 has neither a total nor a status,
        // which reads as unlimited and enabled.
        rig.backend.enqueue(
            "GET", templates,
            FakeAnswer::ok(QJsonArray{
                QJsonObject{{"id", 803}, {"name", "午市8.8折券"}, {"total_qty", 2}, {"sent_count", 2}},
                QJsonObject{{"id", 801}, {"name", "满50减10"}, {"threshold", 50}, {"reduce_amount", 10}},
            }));
        CouponGrantSheetModel sheet(rig.pos.get());
        QAbstractItemModelTester tester(&sheet);
        sheet.opened();
        QTRY_COMPARE(sheet.rowCount(), 2);
        QCOMPARE(sheet.trailingText(), "请选择券");
        RowSignalLog log(&sheet);
        sheet.choose(0);
        QVERIFY(!sheet.chosen());
        sheet.choose(1);
        // One entry for two calls: choosing the sold-out row changed nothing and signalled
        // nothing.
        QCOMPARE(log.entries, QStringList{"change 1-1 chosen"});
        QCOMPARE(sheet.chosen()->id, 801);
        QCOMPARE(sheet.trailingText(), "满 50 元 减 10 元");
        QVERIFY(sheet.data(sheet.index(1), CouponGrantSheetModel::ChosenRole).toBool());
        QCOMPARE(sheet.confirmText(), "请选券与会员");
        // A template alone is not enough; members are still missing.
        QVERIFY(!sheet.canSubmit());

        sheet.setMembers({member(501, "张伟", "13800138001"), member(502, "小王")});
        QCOMPARE(sheet.confirmText(), "发放给 2 人");
        QVERIFY(sheet.canSubmit());
        // A chip shows name and phone, or the name alone if there is no phone.
        QCOMPARE(sheet.memberChips().first().toMap().value("text").toString(), "张伟 13800138001");
        QCOMPARE(sheet.memberChips().last().toMap().value("text").toString(), "小王");

        QSignalSpy closed(&sheet, &CouponGrantSheetModel::closeRequested);
        // The 50 ms delay keeps the request open long enough to observe the busy state. Code 1 is
        // a refusal inside an answer that did arrive.
        rig.backend.enqueue("POST", templates + "/801/batch_send", FakeAnswer::envelope(1, "库存不足").after(50));
        // The submit is started and held unfinished, so the checks below see it under way; finish
        // then runs it to its end.
        auto failing = sheet.runSubmit();
        QVERIFY(rig.pos->busy());
        QVERIFY(!sheet.canSubmit());
        finish(std::move(failing));
        // After a refusal the sheet stays open with both members, so the cashier can try again
        // without picking them anew.
        QCOMPARE(closed.size(), 0);
        QCOMPARE(sheet.members().size(), 2);

        // The empty msg makes the success text fall back to the built-in one.
        rig.backend.enqueue("POST", templates + "/801/batch_send", FakeAnswer::ok(QJsonObject{{"msg", ""}}));
        // A successful grant reloads the templates, because the sent counts have changed. That
        // reload is the last request, so the grant's body is looked up second from the end.
        rig.backend.enqueue("GET", templates, FakeAnswer::ok(QJsonArray{}));
        finish(sheet.runSubmit());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("发放成功"));
        QCOMPARE(rig.backend.requests().at(rig.backend.requests().size() - 2).json().value("user_weixin_ids").toArray(),
                 (QJsonArray{501, 502}));

        sheet.removeMember(501);
        sheet.removeMember(502);
        QVERIFY(sheet.memberChips().isEmpty());
        QVERIFY(!sheet.canSubmit());
    }

    // ---- Flash sales -----------------------------------------------------------------------

    void seckillLabels()
    {
        QCOMPARE(SeckillSheetModel::statusLabel("pending"), "未开始");
        QCOMPARE(SeckillSheetModel::statusTone("pending"), Tone::Error);
        QCOMPARE(SeckillSheetModel::statusLabel("active"), "进行中");
        QCOMPARE(SeckillSheetModel::statusTone("active"), Tone::Primary);
        QCOMPARE(SeckillSheetModel::statusLabel("finished"), "已结束");
        QCOMPARE(SeckillSheetModel::statusTone("disabled"), Tone::Muted);
        QCOMPARE(SeckillSheetModel::statusLabel("disabled"), "已禁用");
        // An unknown status is shown as it came, with the same tone as a pending one.
        QCOMPARE(SeckillSheetModel::statusLabel("paused"), "paused");
        QCOMPARE(SeckillSheetModel::statusTone("paused"), Tone::Error);
        // Whole prices keep one decimal, so 12 reads "12.0".
        QCOMPARE(SeckillSheetModel::priceFieldText(12), "12.0");
        QCOMPARE(SeckillSheetModel::priceFieldText(19.9), "19.9");
        // The text has as many digits as are needed to read back the same double; nothing is
        // rounded for looks.
        QCOMPARE(SeckillSheetModel::priceFieldText(0.1 + 0.2), "0.30000000000000004");
    }

    void seckillEditor()
    {
        RepositoryRig rig;
        // The 37 seconds are deliberate: they tell a default time, which keeps them, from a picked
        // time, which does not.
        rig.clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 37)));
        SeckillEventRepository events(&rig.client);
        CanteenRepository catalog(&rig.client);
        SeckillManageNotifier holder(&events, &catalog, &rig.clock);
        SnackBarService bar(&rig.clock, nullptr);
        SeckillSheetModel sheet(&holder, &rig.clock, &bar);
        QAbstractItemModelTester tester(&sheet);
        // The dish list is a model of its own inside the sheet, so it needs its own tester.
        QAbstractItemModelTester dishTester(sheet.dishes());

        // Dates can be picked from the day before today up to one year ahead.
        QCOMPARE(sheet.minimumDate(), QDate(2026, 3, 8));
        QCOMPARE(sheet.maximumDate(), QDate(2027, 3, 9));

        rig.backend.enqueue(
            "GET", PosPaths::dishes,
            FakeAnswer::ok(QJsonArray{PosJson::with(PosJson::dish(1005, "红烧肉"), {{"sales_price", 38}})}));
        sheet.newEvent();
        QTRY_COMPARE(sheet.dishes()->rowCount(), 1);
        QVERIFY(sheet.editing());
        QCOMPARE(sheet.editorTitle(), "新建秒杀活动");
        QCOMPARE(sheet.editorTrailing(), "未选菜品");
        // A new event starts now and ends seven days later, from the 9th to the 16th. The month is
        // not padded, but the day is.
        QCOMPARE(sheet.startButtonText(), "开始 3-09 08:05");
        QCOMPARE(sheet.endButtonText(), "结束 3-16 08:05");
        QCOMPARE(sheet.dishes()->data(sheet.dishes()->index(0), SeckillDishListModel::PriceRole).toString(), "¥38.00");
        RowSignalLog dishLog(sheet.dishes());
        sheet.pickDish(0);
        QCOMPARE(sheet.editorTrailing(), "红烧肉");
        QVERIFY(sheet.dishes()->data(sheet.dishes()->index(0), SeckillDishListModel::PickedRole).toBool());
        QCOMPARE(dishLog.entries, QStringList{"change 0-0 picked"});

        // Picked times carry no seconds.
        sheet.applyTime(false, QDate(2026, 3, 9), 8, 5);
        QCOMPARE(holder.state().endTime, QDateTime(QDate(2026, 3, 9), QTime(8, 5)));
        // The start was not picked, so it still has its seconds: 08:05:37, later than the end of
        // 08:05:00.
        QCOMPARE(sheet.initialTime(true), QDateTime(QDate(2026, 3, 9), QTime(8, 5, 37)));

        // Numbers of their kind, or "保存" stays disabled; empty is 0.
        const QList<std::tuple<QString, QString, QString, bool>> rows{
            {"9.9", "10", "", true},    {"", "", "", true},         {"abc", "10", "1", false},
            {"9.9", "2.5", "1", false}, {"9.9", "10", "-1", false}, {"inf", "10", "1", false},
        };
        for (const auto &[price, stock, limit, enabled] : rows) {
            sheet.setPriceText(price);
            sheet.setStockText(stock);
            sheet.setLimitText(limit);
            QVERIFY2(sheet.saveEnabled() == enabled, qPrintable(price + u'|' + stock + u'|' + limit));
        }

        // Empty price, dish chosen: the price message; the same-minute end then refuses.
        sheet.setPriceText("");
        finish(sheet.runSave());
        QCOMPARE(bar.text(), "请输入大于 0 的秒杀价");
        sheet.setPriceText("9.9");
        sheet.setStockText("10");
        finish(sheet.runSave());
        // The first message is still on show, so the second waits in the queue. It enters the
        // history when its turn comes, which is why the last entry is still the price message.
        QCOMPARE(bar.queued(), 1);
        QCOMPARE(bar.history().last(), "请输入大于 0 的秒杀价");
        // Moving the clock by 4000 ms ends the first message and brings up the queued one.
        rig.clock.advance(4000);
        QCOMPARE(bar.text(), "结束时间必须晚于开始时间");

        // Cancelling also clears the typed fields, so the next event does not start with an old
        // price.
        sheet.cancelEditor();
        QVERIFY(!sheet.editing());
        QCOMPARE(sheet.priceText(), QString());
    }

    // ---- Points records --------------------------------------------------------------------

    void pointRecordsSheet()
    {
        RepositoryRig rig;
        CanteenFeatureRepository features(&rig.client);
        PointRecordsNotifier holder(&features);
        SnackBarService bar(&rig.clock, nullptr);
        PointRecordsSheetModel sheet(&holder, nullptr, &bar);
        QAbstractItemModelTester tester(&sheet);
        QCOMPARE(sheet.badge(), "全店最近流水");
        QCOMPARE(sheet.filterLabels(), (QStringList{"全部", "获得", "抵扣", "返还", "调整"}));

        QJsonArray rows;
        // Three cases in one page: row 0 gains 15 and has no nickname, row 1 changes nothing, and
        // the rest lose 8.
        for (int i = 0; i < 20; ++i)
            rows.append(QJsonObject{{"points", i == 0   ? 15
                                               : i == 1 ? 0
                                                        : -8},
                                    {"user_nickname", i == 0 ? "" : "大伟"},
                                    {"change_type", "earn"},
                                    {"note", "堂食消费"},
                                    {"balance_after", 2680}});
        const QString path = PosPaths::base + "/dish_point_records";
        // The total of 45 exceeds the 20 rows sent, which tells the holder that more pages remain.
        rig.backend.enqueue("GET", path, FakeAnswer::json(QJsonObject{{"code", 0}, {"data", rows}, {"total", 45}}));
        sheet.opened();
        QTRY_COMPARE(sheet.rowCount(), 20);
        // A missing nickname becomes the general word for a member, and the avatar takes its first
        // character.
        QCOMPARE(sheet.data(sheet.index(0), PointRecordsSheetModel::NameRole).toString(), "会员");
        QCOMPARE(sheet.data(sheet.index(0), PointRecordsSheetModel::AvatarRole).toString(), "会");
        QCOMPARE(sheet.data(sheet.index(0), PointRecordsSheetModel::PointsRole).toString(), "+15");
        QCOMPARE(sheet.data(sheet.index(0), PointRecordsSheetModel::PointsToneRole).value<Tone::Value>(),
                 Tone::Primary);
        // Zero has no sign, and it shares the tone of a loss because just a gain gets the primary
        // one.
        QCOMPARE(sheet.data(sheet.index(1), PointRecordsSheetModel::PointsRole).toString(), "0");
        QCOMPARE(sheet.data(sheet.index(1), PointRecordsSheetModel::PointsToneRole).value<Tone::Value>(), Tone::Error);
        QCOMPARE(sheet.data(sheet.index(2), PointRecordsSheetModel::PointsRole).toString(), "-8");
        QCOMPARE(sheet.data(sheet.index(2), PointRecordsSheetModel::BalanceRole).toString(), "余额 2680");

        // Short of the last 40 px nothing is asked; within them the next page is appended.
        sheet.scrolled(900, 1000);
        QTest::qWait(50);
        QCOMPARE(rig.backend.requests().size(), 1);
        rig.backend.enqueue("GET", path, FakeAnswer::json(QJsonObject{{"code", 0}, {"data", rows}, {"total", 45}}));
        RowSignalLog log(&sheet);
        // 1000 - 960 leaves exactly 40 px, so the limit itself already loads.
        sheet.scrolled(960, 1000);
        QTRY_COMPARE(sheet.rowCount(), 40);
        // The second page holds the same records as the first and is still added in full: rows are
        // appended without a check for duplicates, and the first 20 are not touched.
        QCOMPARE(log.entries, QStringList{"insert 20-39"});

        rig.backend.enqueue("GET", path, FakeAnswer::envelope(1, "积分服务不可用"));
        CanteenMember m = member(501, "张伟");
        // The points in the badge come from the member, not from the balance in the rows.
        m.memberPoint = 2680;
        finish(holder.setMember(m));
        QCOMPARE(sheet.badge(), "张伟 · 2680 分");
        // The load for the new member failed: the badge already names the member, while the 40 old
        // rows stay and the bar shows the reason.
        QCOMPARE(sheet.rowCount(), 40);
        QCOMPARE(bar.text(), "积分服务不可用");

        // Another filter's first page takes the rows' place as a new list.
        log.entries.clear();
        const QJsonArray earned{rows.at(0), rows.at(1)};
        rig.backend.enqueue("GET", path, FakeAnswer::json(QJsonObject{{"code", 0}, {"data", earned}, {"total", 2}}));
        finish(holder.applyFilter(PointTypeFilter::earn));
        QCOMPARE(sheet.rowCount(), 2);
        // The two records were in the old list as well, yet they are not matched with it: all 40
        // rows go and two come in, so the view starts at the top of a new list.
        QCOMPARE(log.entries, (QStringList{"remove 0-39", "insert 0-1"}));
    }
};

// QTEST_MAIN creates the application object, whose event processing qWait and QTRY_COMPARE rely
// on.
QTEST_MAIN(MembersSheetsTest)
#include "tst_members_sheets.moc"
