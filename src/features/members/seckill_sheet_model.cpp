#include "features/members/seckill_sheet_model.h"

#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/utils/typed_amount.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QLocale>
#include <QVariantMap>

namespace {

constexpr qint64 kDaySecs = 86'400;
constexpr qint64 kYearSecs = 365 * kDaySecs;

// Replaces a list model's rows without a reset: all rows out, the new ones in, or the same rows
// marked changed when only their contents moved.
template<typename Model, typename T, typename Id>
void replaceRows(Model *model, QList<T> &rows, const QList<T> &fresh, Id idOf, auto begin, auto end)
{
    if (fresh == rows)
        return;
    bool sameIds = fresh.size() == rows.size();
    for (qsizetype i = 0; sameIds && i < fresh.size(); ++i)
        sameIds = idOf(fresh.at(i)) == idOf(rows.at(i));
    if (sameIds) {
        rows = fresh;
        emit model->dataChanged(model->index(0), model->index(int(rows.size()) - 1));
        return;
    }
    if (!rows.isEmpty()) {
        begin(true, int(rows.size()));
        rows.clear();
        end(true);
    }
    if (!fresh.isEmpty()) {
        begin(false, int(fresh.size()));
        rows = fresh;
        end(false);
    }
}

} // namespace

// ---- Dish chips -----------------------------------------------------------------------------

int SeckillDishListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dishes.size());
}

QVariant SeckillDishListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Dish &dish = m_dishes.at(index.row());
    switch (role) {
    case NameRole: return dish.name;
    case PriceRole: return QStringLiteral("¥") + QString::number(dish.salesPrice, 'f', 2);
    case PickedRole: return m_picked && *m_picked == dish.id;
    default: return {};
    }
}

QHash<int, QByteArray> SeckillDishListModel::roleNames() const
{
    return {{NameRole, "name"}, {PriceRole, "priceText"}, {PickedRole, "picked"}};
}

void SeckillDishListModel::sync(const QList<Dish> &dishes, std::optional<qint64> pickedId)
{
    const bool pickMoved = pickedId != m_picked;
    m_picked = pickedId;
    const QList<Dish> before = m_dishes;
    replaceRows(
        this, m_dishes, dishes, [](const Dish &d) { return d.id; },
        [this](bool removing, int n) {
            if (removing)
                beginRemoveRows({}, 0, n - 1);
            else
                beginInsertRows({}, 0, n - 1);
        },
        [this](bool removing) {
            if (removing)
                endRemoveRows();
            else
                endInsertRows();
        });
    if (pickMoved && before == m_dishes && !m_dishes.isEmpty())
        emit dataChanged(index(0), index(int(m_dishes.size()) - 1), {PickedRole});
}

// ---- The sheet ------------------------------------------------------------------------------

SeckillSheetModel::SeckillSheetModel(SeckillManageNotifier *holder, Clock *clock, SnackBarService *snackBar,
                                     QObject *parent)
    : QAbstractListModel(parent)
    , m_holder(holder)
    , m_clock(clock)
    , m_snackBar(snackBar)
    , m_dishes(new SeckillDishListModel(this))
{
    connect(holder, &SeckillManageNotifier::stateChanged, this, &SeckillSheetModel::_sync);
    connect(holder, &SeckillManageNotifier::toastRaised, this, &SeckillSheetModel::_onToast);
    connect(this, &SeckillSheetModel::fieldsChanged, this, &SeckillSheetModel::changed);
    _sync();
}

SeckillSheetModel::~SeckillSheetModel() = default;

QDateTime SeckillSheetModel::_now() const
{
    return (m_clock ? m_clock : appClock())->now();
}

int SeckillSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SeckillSheetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SeckillEvent &event = m_rows.at(index.row());
    switch (role) {
    case DishNameRole: return event.dishName;
    case SubtitleRole: return event.subtitle();
    case PeriodRole: return event.periodZh();
    case StatusLabelRole: return statusLabel(event.status);
    case StatusToneRole: return statusTone(event.status);
    case ToggleTextRole: return event.isDisabled() ? QStringLiteral("启用") : QStringLiteral("停用");
    default: return {};
    }
}

QHash<int, QByteArray> SeckillSheetModel::roleNames() const
{
    return {{DishNameRole, "dishName"},       {SubtitleRole, "subtitle"},     {PeriodRole, "period"},
            {StatusLabelRole, "statusLabel"}, {StatusToneRole, "statusTone"}, {ToggleTextRole, "toggleText"}};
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
    return status;
}

QString SeckillSheetModel::statusTone(const QString &status)
{
    if (status == QLatin1String("active"))
        return QStringLiteral("teal");
    if (status == QLatin1String("finished") || status == QLatin1String("disabled"))
        return QStringLiteral("grey");
    return QStringLiteral("red");
}

QString SeckillSheetModel::priceFieldText(double price)
{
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
    replaceRows(
        this, m_rows, s.events, [](const SeckillEvent &e) { return e.id; },
        [this](bool removing, int n) {
            if (removing)
                beginRemoveRows({}, 0, n - 1);
            else
                beginInsertRows({}, 0, n - 1);
        },
        [this](bool removing) {
            if (removing)
                endRemoveRows();
            else
                endInsertRows();
        });
    m_dishes->sync(s.dishes, s.dishId);
    emit changed();
}

void SeckillSheetModel::_onToast(const QString &text)
{
    (m_snackBar ? m_snackBar.data() : SnackBarService::instance())->enqueue(text);
    if (m_holder)
        m_holder->clearToast();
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
    return _now();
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

QCoro::Task<> SeckillSheetModel::runEdit(SeckillEvent event)
{
    const QPointer<SeckillSheetModel> self(this);
    const QPointer<SeckillManageNotifier> holder(m_holder);
    if (!holder)
        co_return;
    co_await holder->openEditor(event);
    if (!self)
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
    if (m_holder && row >= 0 && row < m_dishes->dishes().size())
        m_holder->pickDish(m_dishes->dishes().at(row));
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
    _clearFields();
}

void SeckillSheetModel::save()
{
    launchTask(runSave(), QStringLiteral("flash sale save"));
}

QCoro::Task<> SeckillSheetModel::runSave()
{
    const QPointer<SeckillSheetModel> self(this);
    const QPointer<SeckillManageNotifier> holder(m_holder);
    if (!holder || !saveEnabled())
        co_return;
    const double price = TypedAmount::read(m_price).valueOrZero();
    const qint64 stock = TypedAmount::count(m_stock).value_or(0);
    const qint64 limit = TypedAmount::count(m_limit).value_or(0);
    const bool saved = co_await holder->save(limit, stock, price);
    if (saved && self)
        _clearFields();
}

QCoro::Task<> showSeckillSheet(SeckillManageNotifier *holder)
{
    auto *model = new SeckillSheetModel(holder);
    co_await DialogService::instance()->openSheet<bool>(QStringLiteral("SeckillSheet"), model);
}
