/*
 * Drives a sheet that lists flash sales and edits one of them. Events, dishes, the picked dish,
 * the times and the editing flag live in the notifier; only the typed price, stock and limit are
 * kept here, as text, until runSave() reads them as numbers. A state change runs _sync(), which
 * refills the event rows and the dish chips and emits changed(). Cancelling and a successful save
 * both empty the texts.
 */
#include "features/members/seckill_sheet_model.h"

#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/utils/money.h"
#include "core/utils/typed_amount.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QLocale>
#include <QPointer>
#include <QVariantMap>

namespace {

constexpr qint64 kDaySecs = 86'400;
// A year is a flat 365 days: counted from 10 January 2024, across 29 February, it ends on 9
// January 2025.
constexpr qint64 kYearSecs = 365 * kDaySecs;

} // namespace

// ---- Dish chips -----------------------------------------------------------------------------

SeckillDishListModel::SeckillDishListModel(QObject *parent)
    : KeyedListModel(parent)
    , m_rows(this, [](const Row &row) { return row.dish.id; },
             {{NameRole, "name", [](const Row &row) { return row.dish.name; }},
              {PriceRole, "priceText", [](const Row &row) { return Money::markedText(row.dish.salesPrice); }},
              {PickedRole, "picked", &Row::picked}})
{
}

// The picked flag is worked out anew for each dish from the notifier's picked id; without an id no
// chip is marked. The rows are keyed by dish id, so a new pick changes flags and not the rows'
// identity.
void SeckillDishListModel::sync(const QList<Dish> &dishes, std::optional<qint64> pickedId)
{
    QList<Row> rows;
    rows.reserve(dishes.size());
    for (const Dish &dish : dishes)
        rows.append({dish, pickedId && *pickedId == dish.id});
    m_rows.set(std::move(rows));
}

// ---- The sheet ------------------------------------------------------------------------------

SeckillSheetModel::SeckillSheetModel(SeckillManageNotifier *holder, Clock *clock, SnackBarService *snackBar,
                                     QObject *parent)
    : KeyedListModel(parent)
    , m_holder(holder)
    , m_clock(clock)
    , m_snackBar(snackBar)
    , m_dishes(new SeckillDishListModel(this))
    , m_datePicker(new DatePickerModel(this))
    , m_rows(this, &SeckillEvent::id,
             {{DishNameRole, "dishName", &SeckillEvent::dishName},
              {SubtitleRole, "subtitle", [](const SeckillEvent &event) { return event.subtitle(); }},
              {PeriodRole, "period", [](const SeckillEvent &event) { return event.periodZh(); }},
              {StatusLabelRole, "statusLabel", [](const SeckillEvent &event) { return statusLabel(event.status); }},
              {StatusToneRole, "statusTone", [](const SeckillEvent &event) { return statusTone(event.status); }},
              {ToggleTextRole, "toggleText", [](const SeckillEvent &event) {
                   // Names what the tap will do, not the present state: a disabled event offers
                   // "启用", any other "停用".
                   return event.isDisabled() ? QStringLiteral("启用") : QStringLiteral("停用");
               }}})
{
    connect(holder, &SeckillManageNotifier::stateChanged, this, &SeckillSheetModel::_sync);
    (m_snackBar ? m_snackBar.data() : SnackBarService::instance())->follow(holder, this, SnackBarService::Turn::Queue);
    // saveEnabled() depends on the typed texts as well as on the notifier's state; passing this
    // signal on lets a listener of changed() hear of both.
    connect(this, &SeckillSheetModel::fieldsChanged, this, &SeckillSheetModel::changed);
    // The picker is laid out with the sheet, so it needs a month from the start.
    showDatePicker(true);
    _sync();
}

SeckillSheetModel::~SeckillSheetModel() = default;

QDateTime SeckillSheetModel::_now() const
{
    // The clock is looked up at each call; null stands for the app's clock.
    return (m_clock ? m_clock : appClock())->now();
}

QString SeckillSheetModel::statusLabel(const QString &status)
{
    if (status == QLatin1String("pending"))
        return QStringLiteral("未开始");
    if (status == QLatin1String("active"))
        return QStringLiteral("进行中");
    if (status == QLatin1String("finished"))
        return QStringLiteral("已结束");
    if (status == QLatin1String("disabled"))
        return QStringLiteral("已禁用");
    // A status not named above is shown as it came.
    return status;
}

Tone::Value SeckillSheetModel::statusTone(const QString &status)
{
    if (status == QLatin1String("active"))
        return Tone::Primary;
    if (status == QLatin1String("finished") || status == QLatin1String("disabled"))
        return Tone::Muted;
    // Reached by "pending" and by any status not named above.
    return Tone::Error;
}

QString SeckillSheetModel::priceFieldText(double price)
{
    // The shortest text that reads back as the same number. 9.9 stays "9.9" and 12 becomes "12.0",
    // while 1e+20 is left alone, since ".0" after an exponent would no longer be a number.
    QString text = QString::number(price, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

void SeckillSheetModel::_sync()
{
    if (!m_holder)
        return;
    const SeckillManageState &s = m_holder->state();
    // Both lists are refilled before changed() goes out, because listTrailing() counts m_rows.
    m_rows.set(s.events);
    m_dishes->sync(s.dishes, s.dishId);
    emit changed();
}

bool SeckillSheetModel::editing() const
{
    return m_holder && m_holder->state().editing;
}

bool SeckillSheetModel::loading() const
{
    return m_holder && m_holder->state().loading;
}

QString SeckillSheetModel::listTrailing() const
{
    return m_rows.isEmpty() ? QStringLiteral("暂无活动") : QStringLiteral("共 %1 个").arg(m_rows.size());
}

QString SeckillSheetModel::editorTitle() const
{
    return m_holder ? m_holder->state().editorTitle() : QString();
}

QString SeckillSheetModel::editorTrailing() const
{
    const std::optional<Dish> dish = m_holder ? m_holder->state().pickedDish() : std::nullopt;
    return dish ? dish->name : QStringLiteral("未选菜品");
}

bool SeckillSheetModel::loadingDishes() const
{
    return m_holder && m_holder->state().loadingDishes;
}

void SeckillSheetModel::setPriceText(const QString &text)
{
    // The text is kept just as typed, so a half-typed number is not rewritten; an equal text emits
    // nothing.
    if (text != m_price) {
        m_price = text;
        emit fieldsChanged();
    }
}

void SeckillSheetModel::setStockText(const QString &text)
{
    if (text != m_stock) {
        m_stock = text;
        emit fieldsChanged();
    }
}

void SeckillSheetModel::setLimitText(const QString &text)
{
    if (text != m_limit) {
        m_limit = text;
        emit fieldsChanged();
    }
}

// A blank field is valid, and runSave() puts 0 where a field has no value. Only text that is there
// but cannot be read blocks the save: a blank price with stock "20" and a blank limit passes.
bool SeckillSheetModel::fieldsValid() const
{
    const auto blank = [](const QString &t) { return t.trimmed().isEmpty(); };
    return (blank(m_price) || TypedAmount::read(m_price).value) && (blank(m_stock) || TypedAmount::count(m_stock))
           && (blank(m_limit) || TypedAmount::count(m_limit));
}

bool SeckillSheetModel::saveEnabled() const
{
    return m_holder && !m_holder->state().submitting && fieldsValid();
}

QString SeckillSheetModel::startButtonText() const
{
    const QString period = m_holder ? m_holder->state().periodZh() : QString();
    // For "A ~ B" the cut is at 1: the start button takes left(1), "A", and the end button mid(4),
    // "B", past the three characters of the separator. Without a separator both buttons show the
    // whole text.
    const qsizetype cut = period.indexOf(QStringLiteral(" ~ "));
    return QStringLiteral("开始 ") + (cut < 0 ? period : period.left(cut));
}

QString SeckillSheetModel::endButtonText() const
{
    const QString period = m_holder ? m_holder->state().periodZh() : QString();
    const qsizetype cut = period.indexOf(QStringLiteral(" ~ "));
    return QStringLiteral("结束 ") + (cut < 0 ? period : period.mid(cut + 3));
}

QDate SeckillSheetModel::minimumDate() const
{
    // At 14:00 on the 10th this gives the 9th, so yesterday can still be picked.
    return _now().addSecs(-kDaySecs).date();
}

QDate SeckillSheetModel::maximumDate() const
{
    return _now().addSecs(kYearSecs).date();
}

QDateTime SeckillSheetModel::initialTime(bool start) const
{
    if (m_holder) {
        const std::optional<QDateTime> &time = start ? m_holder->state().startTime : m_holder->state().endTime;
        if (time)
            return *time;
    }
    // A time not yet set starts from now, also for the end, which does not look at the start.
    return _now();
}

void SeckillSheetModel::showDatePicker(bool start)
{
    // The range and today are read from the clock at each showing, so a sheet left open past
    // midnight gets the new day's limits.
    m_datePicker->showDay(minimumDate(), maximumDate(), initialTime(start).date(), _now().date());
}

QDate SeckillSheetModel::pickedDay(const QVariant &answer) const
{
    const std::optional<PickedDays> days = DatePickerModel::daysOf(answer);
    // An answer without days becomes a null QDate, which applyTime() turns away, so it changes no
    // time.
    return days ? days->from : QDate();
}

void SeckillSheetModel::applyTime(bool start, QDate date, int hour, int minute)
{
    if (!m_holder || !date.isValid())
        return;
    const QDateTime time(date, QTime(hour, minute, 0));
    if (!time.isValid())
        return;
    if (start)
        m_holder->setStart(time);
    else
        m_holder->setEnd(time);
}

void SeckillSheetModel::opened()
{
    if (m_holder)
        launchTask(m_holder->load(), QStringLiteral("flash sales"));
}

void SeckillSheetModel::newEvent()
{
    if (m_holder)
        launchTask(m_holder->openEditor(), QStringLiteral("flash sale editor"));
}

void SeckillSheetModel::edit(int row)
{
    if (row >= 0 && row < m_rows.size())
        launchTask(runEdit(m_rows.at(row)), QStringLiteral("flash sale editor"));
}

// The event is taken by value and lives in the coroutine: a state change during the await can
// rebuild m_rows, and a reference into it would then dangle.
QCoro::Task<> SeckillSheetModel::runEdit(SeckillEvent event)
{
    const Guard run(this);
    SeckillManageNotifier *const holder = m_holder;
    if (!holder)
        co_return;
    // The setters below write to this object, so the coroutine has to end here when the guard
    // reports failure.
    if (!co_await run(holder->openEditor(event)))
        co_return;
    setPriceText(priceFieldText(event.seckillPrice));
    setStockText(QString::number(event.stock));
    setLimitText(QString::number(event.perUserLimit));
}

void SeckillSheetModel::toggle(int row)
{
    if (m_holder && row >= 0 && row < m_rows.size())
        launchTask(m_holder->toggleStatus(m_rows.at(row)), QStringLiteral("flash sale status"));
}

void SeckillSheetModel::pickDish(int row)
{
    // The index counts dish chips, not event rows. The chip is not marked here; its flag follows
    // from the notifier's dishId at the next _sync().
    if (m_holder && row >= 0 && row < m_dishes->size())
        m_holder->pickDish(m_dishes->at(row));
}

void SeckillSheetModel::_clearFields()
{
    setPriceText(QString());
    setStockText(QString());
    setLimitText(QString());
}

void SeckillSheetModel::cancelEditor()
{
    if (m_holder)
        m_holder->closeEditor();
    // newEvent() sets no texts, so anything left here would show up in the next new event. The
    // texts belong to this object and are emptied even when the notifier is gone.
    _clearFields();
}

void SeckillSheetModel::save()
{
    launchTask(runSave(), QStringLiteral("flash sale save"));
}

QCoro::Task<> SeckillSheetModel::runSave()
{
    const Guard run(this);
    SeckillManageNotifier *const holder = m_holder;
    // saveEnabled() is asked again here because save() itself checks nothing; it also turns a
    // second call away while the notifier is submitting.
    if (!holder || !saveEnabled())
        co_return;
    // The texts are read before the await, so typing during the save does not alter what is sent.
    const double price = TypedAmount::read(m_price).valueOrZero();
    const qint64 stock = TypedAmount::count(m_stock).value_or(0);
    const qint64 limit = TypedAmount::count(m_limit).value_or(0);
    // The order is limit, stock, price. Limit and stock have the same type, so swapping them would
    // compile without a word.
    const std::optional<bool> saved = co_await run(holder->save(limit, stock, price));
    // When the save reports false the texts stay, ready to be corrected and sent again.
    if (saved && *saved)
        _clearFields();
}

QCoro::Task<> showSeckillSheet(SeckillManageNotifier *holder)
{
    // The sheet can stay open for long and the notifier may be destroyed meanwhile, so it is
    // watched across the await.
    const QPointer<SeckillManageNotifier> kept(holder);
    auto *model = new SeckillSheetModel(holder);
    co_await DialogService::instance()->openSheet<bool>(model);
    // The editor's texts went with the sheet: the next one opens on the list.
    if (kept)
        kept->closeEditor();
}
