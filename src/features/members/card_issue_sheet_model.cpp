/*
 * Presents the card-issue holder's state as list rows and labels, and turns the sheet's buttons
 * into tasks on that holder. The three typed texts live here, while the member, the products, the
 * pick and the code status live in the holder, whose stateChanged rebuilds the rows and then emits
 * changed(). The usual path is opened(), query(), pick(), send() and confirm(); confirmEnabled()
 * needs a member, a picked card and a sent code together. The query and submit coroutines go on
 * after a wait only while the model lives, which their Guard checks.
 */
#include "features/members/card_issue_sheet_model.h"

#include "core/async/launch.h"
#include "core/utils/typed_amount.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"
#include "ui/snack_bar_service.h"

#include <QVariantMap>

CardIssueSheetModel::CardIssueSheetModel(CardIssueNotifier *holder, SnackBarService *snackBar, QObject *parent)
    : KeyedListModel(parent)
    , m_holder(holder)
    , m_snackBar(snackBar)
    , m_rows(this, [](const Row &row) { return row.card.id; },
             {{NameRole, "name", [](const Row &row) { return row.card.name; }},
              {SubtitleRole, "subtitle", [](const Row &row) { return row.card.subtitle(); }},
              {PickedRole, "picked", &Row::picked}})
{
    connect(holder, &CardIssueNotifier::stateChanged, this, &CardIssueSheetModel::_syncRows);
    _snackBar()->follow(holder, this, SnackBarService::Turn::Queue);
    // Typing changes no holder state, so it is forwarded to changed() for the properties that
    // notify through it; changed() does not lead back to the text fields.
    connect(this, &CardIssueSheetModel::fieldsChanged, this, &CardIssueSheetModel::changed);
    _syncRows();
}

CardIssueSheetModel::~CardIssueSheetModel() = default;

SnackBarService *CardIssueSheetModel::_snackBar() const
{
    // A snack bar passed in and destroyed later leaves the QPointer null, so the window's instance
    // takes over; hence the lookup on each use.
    return m_snackBar ? m_snackBar.data() : SnackBarService::instance();
}

void CardIssueSheetModel::_syncRows()
{
    if (!m_holder)
        return;
    const CardIssueState &state = m_holder->state();
    QList<Row> rows;
    // The pick is matched by id: with products 3 and 7 and 7 picked, just the row of 7 is flagged,
    // and with no pick none is.
    for (const ConsumptionCard &card : state.cards)
        rows.append({card, state.picked && state.picked->id == card.id});
    // The rows go in before changed() is emitted, because cardsEmpty() reads m_rows when the sheet
    // asks again.
    m_rows.set(std::move(rows));
    emit changed();
}

void CardIssueSheetModel::setPhoneText(const QString &text)
{
    if (SheetWrite::setText(m_phone, text))
        emit fieldsChanged();
}

void CardIssueSheetModel::setQuantityText(const QString &text)
{
    if (SheetWrite::setText(m_quantity, text))
        emit fieldsChanged();
}

void CardIssueSheetModel::setCodeText(const QString &text)
{
    if (SheetWrite::setText(m_code, text))
        emit fieldsChanged();
}

QString CardIssueSheetModel::badge() const
{
    return m_holder ? m_holder->state().badge() : QString();
}

bool CardIssueSheetModel::hasMember() const
{
    return m_holder && m_holder->state().member.has_value();
}

QString CardIssueSheetModel::memberChip() const
{
    if (!hasMember())
        return QString();
    return m_holder->state().holderName() + QStringLiteral(" · ") + m_holder->state().member->phone;
}

QString CardIssueSheetModel::queryText() const
{
    return m_holder && m_holder->state().querying ? QStringLiteral("查询中") : QStringLiteral("查会员");
}

bool CardIssueSheetModel::queryEnabled() const
{
    return m_holder && !m_holder->state().querying;
}

bool CardIssueSheetModel::loadingCards() const
{
    return m_holder && m_holder->state().loadingCards;
}

bool CardIssueSheetModel::cardsEmpty() const
{
    return !loadingCards() && m_rows.isEmpty();
}

QString CardIssueSheetModel::quantityMode() const
{
    if (!m_holder || !m_holder->state().picked)
        return QStringLiteral("none");
    const ConsumptionCard &card = *m_holder->state().picked;
    // Duration is tested first, and a card that is neither duration nor times counts as "amount".
    if (card.isDuration())
        return QStringLiteral("duration");
    return card.isTimes() ? QStringLiteral("times") : QStringLiteral("amount");
}

QString CardIssueSheetModel::quantityNote() const
{
    const QString mode = quantityMode();
    if (mode == QLatin1String("none"))
        return QStringLiteral("请先选择要开通的卡券");
    if (mode == QLatin1String("duration"))
        return QStringLiteral("时长卡按 %1 天延长有效期，无需填写数量").arg(m_holder->state().picked->durationDays);
    return QString();
}

QString CardIssueSheetModel::quantityLabel() const
{
    if (!m_holder || !m_holder->state().picked)
        return QString();
    return m_holder->state().picked->quantityLabel();
}

QString CardIssueSheetModel::sendText() const
{
    if (!m_holder)
        return QString();
    const CardIssueState &s = m_holder->state();
    if (s.sending)
        return QStringLiteral("发送中");
    return s.codeSent ? QStringLiteral("重新发送") : QStringLiteral("发验证码");
}

bool CardIssueSheetModel::sendEnabled() const
{
    return m_holder && m_holder->state().member && !m_holder->state().sending;
}

double CardIssueSheetModel::typedQuantity() const
{
    // Empty, unreadable, negative or (for uses) fractional text is no quantity: it goes to the
    // holder as 0, which refuses it with its message.
    if (m_holder && m_holder->state().picked && m_holder->state().picked->isTimes()) {
        const std::optional<qint64> uses = TypedAmount::count(m_quantity);
        return uses ? double(*uses) : 0.0;
    }
    // A times card with "2.5" typed gives 0 above, whereas any other pick, or none, has its text
    // read as an amount here.
    return TypedAmount::read(m_quantity).valueOrZero();
}

bool CardIssueSheetModel::confirmEnabled() const
{
    if (!m_holder)
        return false;
    // The quantity is checked when confirmed, so the cashier is told what is wrong with it.
    const CardIssueState &s = m_holder->state();
    return s.member && s.picked && s.codeSent && !s.submitting;
}

void CardIssueSheetModel::opened()
{
    if (!m_holder)
        return;
    // The reset comes before the load, so that it cannot undo what the load sets.
    m_holder->reset();
    launchTask(m_holder->loadCards(), QStringLiteral("card products"));
}

void CardIssueSheetModel::query()
{
    launchTask(runQuery(m_phone), QStringLiteral("card holder query"));
}

// The phone is taken by value: editing the field during the wait does not change the number being
// queried.
QCoro::Task<> CardIssueSheetModel::runQuery(QString phone)
{
    CardIssueNotifier *const holder = m_holder;
    if (!holder)
        co_return;
    // Nothing is done once the sheet went away meanwhile (or its holder with the session).
    const Guard run = Guard(this).watch(holder);
    if (!co_await run(holder->queryMember(phone)))
        co_return;
    const CardIssueState &s = holder->state();
    // A member found with a userId of 0 or below cannot be issued a card, so the sheet starts
    // over: holder reset, products loaded again, phone cleared, and the cashier told why.
    if (s.member && s.member->userId < 1) {
        holder->reset();
        launchTask(holder->loadCards(), QStringLiteral("card products"));
        setPhoneText(QString());
        _snackBar()->enqueue(QStringLiteral("该会员缺少开卡标识，请让后台核对资料"));
    }
}

void CardIssueSheetModel::dropMember()
{
    setPhoneText(QString());
    if (m_holder)
        m_holder->dropMember();
}

void CardIssueSheetModel::pick(int row)
{
    if (m_holder && row >= 0 && row < m_rows.size())
        m_holder->pick(m_rows.at(row).card);
}

void CardIssueSheetModel::send()
{
    if (m_holder)
        launchTask(m_holder->sendVcode(), QStringLiteral("card issue code"));
}

void CardIssueSheetModel::confirm()
{
    launchTask(runSubmit(), QStringLiteral("card issue"));
}

QCoro::Task<> CardIssueSheetModel::runSubmit()
{
    const Guard run(this);
    CardIssueNotifier *const holder = m_holder;
    // The button's condition is checked again because confirm() can be invoked regardless of it; a
    // second call while submitting is set ends here.
    if (!holder || !confirmEnabled())
        co_return;
    // Quantity and code are copied before the wait, since the fields may change during it.
    const double amount = typedQuantity();
    const QString code = m_code;
    const std::optional<bool> issued = co_await run(holder->issue(code, amount));
    // With no value the sheet is gone; with false no card was issued, and the typed texts stay for
    // another try.
    if (!issued || !*issued)
        co_return;
    setCodeText(QString());
    setQuantityText(QString());
    emit closeRequested();
}

QCoro::Task<> showCardIssueSheet(CardIssueNotifier *holder)
{
    auto *model = new CardIssueSheetModel(holder);
    co_await DialogService::instance()->openSheet<bool>(model);
}
